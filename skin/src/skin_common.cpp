#include "vx7/skin/skin_common.h"

#include <fontconfig/fontconfig.h>

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

namespace vx7 {

namespace {

// The pixel size fitted to each height and weight, found once for the program.
std::mutex fitsMutex;
std::map<std::pair<int, int>, int> fits;

QFont BaseSkinFont(int weight)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    // No kerning: a text measures as wide as it draws, and the pictures' captions line up.
    font.setKerning(false);
    return font;
}

}  // namespace

QFont CreateSkinFont(int height, int weight)
{
    QFont font = BaseSkinFont(weight);
    if (height <= 0) {
        // A negative height is the character height itself; 0 asks for the default.
        font.setPixelSize(height < 0 ? -height : 16);
        return font;
    }
    const std::pair<int, int> key(height, weight);
    {
        const std::lock_guard lock(fitsMutex);
        if (const auto known = fits.find(key); known != fits.end()) {
            font.setPixelSize(known->second);
            return font;
        }
    }
    int pixels = height;
    font.setPixelSize(pixels);
    while (pixels > 1 && QFontMetrics(font).height() > height) {
        --pixels;
        font.setPixelSize(pixels);
    }
    const std::lock_guard lock(fitsMutex);
    fits.emplace(key, pixels);
    return font;
}

FontWarmUp::FontWarmUp() : thread_([this] { Run(); }) {}

FontWarmUp::~FontWarmUp()
{
    Go(Next::Stop);
    Join();
}

FontWarmUp::Started FontWarmUp::Start()
{
    Go(Next::Font);
    return Started(*this);
}

void FontWarmUp::Go(Next next)
{
    {
        const std::lock_guard lock(mutex_);
        if (next_ != Next::Wait) return;
        next_ = next;
    }
    changed_.notify_one();
}

void FontWarmUp::Join()
{
    if (thread_.joinable()) thread_.join();
}

void FontWarmUp::Run()
{
    FcInit();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return next_ != Next::Wait; });
    if (next_ != Next::Font) return;
    lock.unlock();
    // The size of the texts the first frames draw (the bindings' captions, the versions).
    (void)QFontMetrics(CreateSkinFont(16)).horizontalAdvance(QLatin1Char('A'));
}

QPoint TextOrigin(QSize textSize, const QRect& rect, bool centerHorizontally, bool centerVertically)
{
    const int right = rect.x() + rect.width();
    const int bottom = rect.y() + rect.height();
    int x = rect.x();
    int y = rect.y();
    if (centerHorizontally) x += (right - textSize.width() - x) / 2;
    if (centerVertically) y += (bottom - textSize.height() - y) / 2;
    return {x, y};
}

void DrawTextInRect(const QString& text, QRgb color, bool centerHorizontally, bool centerVertically,
                    const QRect& rect, const QFont* font, QPainter& painter)
{
    painter.save();
    painter.setFont(font ? *font : CreateSkinFont(16));
    painter.setPen(QColor(qRed(color), qGreen(color), qBlue(color)));
    const QFontMetrics metrics = painter.fontMetrics();
    const QSize size(metrics.horizontalAdvance(text), metrics.height());
    const QPoint origin = TextOrigin(size, rect, centerHorizontally, centerVertically);
    painter.drawText(QPoint(origin.x(), origin.y() + metrics.ascent()), text);
    painter.restore();
}

void DrawSkinImage(QPainter& painter, const QRect& target, const QImage& image)
{
    if (image.isNull() || target.isEmpty()) return;
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    // A picture with one pixel for each screen pixel it covers (a 2x cut on a 2x screen) is
    // copied as it is: smoothing would only cost time there.
    const QTransform& toDevice = painter.deviceTransform();
    const QRectF covered = toDevice.mapRect(QRectF(target));
    const bool oneToOne = toDevice.type() <= QTransform::TxScale &&
                          qFuzzyCompare(covered.width(), qreal(image.width())) &&
                          qFuzzyCompare(covered.height(), qreal(image.height()));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !oneToOne);
    painter.drawImage(target, image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

QSize SkinImageSize(const QImage& image)
{
    const qreal ratio = image.devicePixelRatio();
    if (ratio == 1.0) return image.size();
    return {qRound(image.width() / ratio), qRound(image.height() / ratio)};
}

}  // namespace vx7
