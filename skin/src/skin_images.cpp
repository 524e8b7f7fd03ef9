#include "vx7/skin/skin_images.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "vx7/base/program_folders.h"
#include "vx7/layout/skin_elements.h"
#include "vx7/layout/windows.h"
#include "vx7/skin/image_file.h"
#include "vx7/skin/skin_common.h"

namespace vx7 {

namespace {

using layout::ElementRow;
using layout::FindElement;
using layout::SheetId;

constexpr const char* kProgramName = "VX7 Configuration Software";

QString FileName(const layout::SheetInfo& info)
{
    return QString::fromUtf8(info.file.data(), static_cast<qsizetype>(info.file.size()));
}

}  // namespace

void ShowUiLoadFailed(const QString& details)
{
    const QString text = QStringLiteral("UI load failed!");
    std::fprintf(stderr, "vx7-config: %s\n%s\n", qPrintable(text), qPrintable(details));
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kProgramName), text,
                    QMessageBox::Ok);
    box.setInformativeText(details);
    box.exec();
}

void PostQuitRequest()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    // Queued: the loop ends when it next runs. A program without its pictures has failed,
    // and says so in its exit status.
    QMetaObject::invokeMethod(
        app, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

QImage LoadImageFile(const QString& path, QString* problem)
{
    return ReadImageFile(path, problem);
}

QString SkinImageSet::DefaultResourceFolder()
{
    return QString::fromStdString(vx7::ResourceFolder(vx7::GetProgramFolder()));
}

SkinImageSet::SkinImageSet(QString resourceFolder, SkinFailureHooks hooks)
    : resourceFolder_(std::move(resourceFolder))
{
    SetFailureHooks(std::move(hooks));
}

SkinImageSet::~SkinImageSet() = default;

void SkinImageSet::SetFailureHooks(SkinFailureHooks hooks)
{
    hooks_ = std::move(hooks);
    if (!hooks_.requestQuit) hooks_.requestQuit = PostQuitRequest;
}

bool SkinImageSet::IsLoaded() const
{
    return std::all_of(opened_.begin(), opened_.end(), [](bool opened) { return opened; });
}

void SkinImageSet::LoadSkinImages()
{
    bool neededFailed = false;
    for (const layout::SheetInfo& info : layout::kSheets) {
        if (File(info.id) == nullptr && info.used) neededFailed = true;
    }
    if (neededFailed) ReportMissingSheet();
}

qreal SkinImageSet::DevicePixelRatio()
{
    if (ratio_ <= 0) {
        // The windows open on the primary screen; another screen's ratio would make the cuts
        // of this one soft.
        const QScreen* screen =
            qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                ? QGuiApplication::primaryScreen()
                : nullptr;
        ratio_ = screen != nullptr ? std::max<qreal>(1, screen->devicePixelRatio()) : 1;
    }
    return ratio_;
}

const PictureFile* SkinImageSet::File(layout::SheetId id)
{
    const std::size_t i = layout::SheetIndex(id);
    if (!opened_[i]) {
        opened_[i] = true;
        scales_[i] = 1;
        const QString path = resourceFolder_ + QLatin1Char('/') + FileName(layout::Sheet(id));
        // The plain sheet is the one that must be there, on every screen: without it the
        // program stops with the same message wherever it runs.
        if (DevicePixelRatio() > 1 && QFileInfo::exists(path) && OpenHiDpi(id)) {
            scales_[i] = layout::kHiDpiScale;
        } else {
            (void)files_[i].Open(path, &problems_[i], PictureFile::Keeping::Tiles);
        }
    }
    return files_[i].IsOpen() ? &files_[i] : nullptr;
}

bool SkinImageSet::OpenHiDpi(layout::SheetId id)
{
    const std::size_t i = layout::SheetIndex(id);
    const std::string name = layout::HiDpiFile(layout::Sheet(id).file);
    QString ignored;  // the plain sheet's own problems are the ones told
    if (!files_[i].Open(resourceFolder_ + QLatin1Char('/') + QString::fromStdString(name), &ignored,
                        PictureFile::Keeping::Tiles)) {
        return false;
    }
    // Its cuts must be the doubled rectangles of the plain ones, which a stale file of another
    // size would not give.
    const layout::Size size = layout::SheetSize(id);
    return files_[i].Size() ==
           QSize(size.width * layout::kHiDpiScale, size.height * layout::kHiDpiScale);
}

QImage SkinImageSet::ForScreen(QImage image, int fileScale, QSize points)
{
    if (image.isNull() || fileScale == 1) return image;
    const qreal ratio = DevicePixelRatio();
    if (ratio < fileScale) {
        // Between 1 and 2: shrunk once here, smoothly, to the screen's own pixels, rather than
        // at every paint.
        const QSize pixels(qRound(points.width() * ratio), qRound(points.height() * ratio));
        image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image.setDevicePixelRatio(ratio);
    } else {
        image.setDevicePixelRatio(fileScale);
    }
    return image;
}

QString SkinImageSet::FailureDetails() const
{
    QStringList lines;
    for (const layout::SheetInfo& info : layout::kSheets) {
        const QString& problem = problems_[layout::SheetIndex(info.id)];
        if (problem.isEmpty()) continue;
        // A sheet no window cuts from may be left out; one that is there but broken is told.
        if (!info.used && problem == QLatin1String("missing")) continue;
        lines << resourceFolder_ + QLatin1Char('/') + FileName(info) + QStringLiteral(": ") +
                     problem;
    }
    return lines.join(QLatin1Char('\n'));
}

QImage SkinImageSet::Sheet(layout::SheetId id)
{
    const PictureFile* file = File(id);
    if (file == nullptr) {
        if (layout::Sheet(id).used) ReportMissingSheet();
        return {};
    }
    const int scale = scales_[layout::SheetIndex(id)];
    return ForScreen(file->ReadAll(), scale, file->Size() / scale);
}

bool SkinImageSet::Require(layout::SheetId id)
{
    const PictureFile* file = File(id);
    if (file == nullptr) {
        if (layout::Sheet(id).used) ReportMissingSheet();
        return false;
    }
    return true;
}

QSize SkinImageSet::SheetSize(layout::SheetId id)
{
    const PictureFile* file = File(id);
    if (file == nullptr) return {};
    return file->Size() / std::max(1, scales_[layout::SheetIndex(id)]);
}

void SkinImageSet::PaintSheet(QPainter& painter, layout::SheetId id, const QRegion& region)
{
    const PictureFile* file = File(id);
    if (file == nullptr) return;
    // The region is in points; a 2x sheet has two pixels a point.
    const int scale = std::max(1, scales_[layout::SheetIndex(id)]);
    const QRegion inside = region & QRect(QPoint(0, 0), file->Size() / scale);
    if (inside.isEmpty()) return;
    QRegion pixels;
    for (const QRect& r : inside) pixels += QRect(r.topLeft() * scale, r.size() * scale);
    const QRect bounds = pixels.boundingRect();
    // A plain bitmap is read from its file; another sheet from its tiles.
    const TiledPicture* tiles = file->Tiles();
    if (!file->IsPlainBitmap() && tiles == nullptr) return;
    const QImage::Format format =
        file->IsPlainBitmap() ? QImage::Format_RGB32 : tiles->PaintFormat();
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    // Between 1x and 2x screens the 2x pixels are shrunk as they are drawn.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, DevicePixelRatio() != scale);
    // About 256 KB a band: few reads and draws, and the same memory every time.
    constexpr qsizetype kBandBytes = 256 * 1024;
    const qsizetype bytesPerLine = static_cast<qsizetype>(bounds.width()) * 4;
    int rows = static_cast<int>(std::max<qsizetype>(scale, kBandBytes / bytesPerLine));
    rows = std::min(rows - rows % scale, bounds.height());
    static thread_local std::vector<QRgb> band;
    band.resize(static_cast<std::size_t>(bounds.width()) * static_cast<std::size_t>(rows));
    auto* bits = reinterpret_cast<uchar*>(band.data());
    for (int y = bounds.top(); y <= bounds.bottom(); y += rows) {
        const QRect part(bounds.left(), y, bounds.width(), std::min(rows, bounds.bottom() + 1 - y));
        const QRegion parts = pixels & part;
        if (parts.isEmpty()) continue;
        bool read = true;
        if (file->IsPlainBitmap()) {
            read = file->ReadInto(part, bits, bytesPerLine, &parts);
        } else {
            for (const QRect& r : parts) {
                uchar* at = bits + (r.top() - part.top()) * bytesPerLine +
                            static_cast<qsizetype>(r.left() - part.left()) * 4;
                read = read && tiles->ReadInto(r, at, bytesPerLine, /*forPainting=*/true);
            }
        }
        if (!read) break;
        QImage image(bits, part.width(), part.height(), bytesPerLine, format);
        image.setDevicePixelRatio(scale);
        for (const QRect& r : parts) {
            // Clipped to the part itself: under the many-rectangle clip of a partly covered
            // window Qt blends a picture line by line on helper threads, where one rectangle
            // lets it copy.
            const QRectF points(QPointF(r.topLeft()) / scale, QSizeF(r.size()) / scale);
            painter.save();
            painter.setClipRect(points, Qt::IntersectClip);
            painter.drawImage(points.topLeft(), image, QRectF(r.translated(-part.topLeft())));
            painter.restore();
        }
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void SkinImageSet::ReportMissingSheet()
{
    // Flag first: the message box runs an event loop in which other windows may cut too.
    if (!failureShown_) {
        failureShown_ = true;
        // The message names every sheet that fails, not just the first one met.
        for (const layout::SheetInfo& info : layout::kSheets) (void)File(info.id);
        if (hooks_.showMessage) {
            hooks_.showMessage();
        } else {
            ShowUiLoadFailed(FailureDetails());
        }
    }
    hooks_.requestQuit();
}

QImage SkinImageSet::CutSkinImage(const QImage& sheet, int left, int top, int right, int bottom)
{
    if (sheet.isNull()) {
        ReportMissingSheet();
        return {};
    }
    const QSize points = SkinImageSize(sheet);
    if (left < 0 || top < 0 || right <= left || bottom <= top || right > points.width() ||
        bottom > points.height()) {
        return {};
    }
    const qreal ratio = sheet.devicePixelRatio();
    if (ratio == 1.0) return sheet.copy(left, top, right - left, bottom - top);
    // A sheet for a high-density screen: the same area in its pixels.
    const QPoint topLeft(qRound(left * ratio), qRound(top * ratio));
    const QPoint bottomRight(qRound(right * ratio), qRound(bottom * ratio));
    QImage cut = sheet.copy(QRect(topLeft, bottomRight - QPoint(1, 1)));
    cut.setDevicePixelRatio(ratio);
    return cut;
}

QImage SkinImageSet::CutSkinImage(layout::SheetId sheet, const layout::Rect& rect)
{
    const PictureFile* file = File(sheet);
    if (file == nullptr) {
        ReportMissingSheet();
        return {};
    }
    const int scale = scales_[layout::SheetIndex(sheet)];
    const QSize size = file->Size() / scale;
    if (rect.left < 0 || rect.top < 0 || rect.right <= rect.left || rect.bottom <= rect.top ||
        rect.right > size.width() || rect.bottom > size.height()) {
        return {};
    }
    const QRect points(rect.left, rect.top, rect.Width(), rect.Height());
    const QRect pixels(points.topLeft() * scale, points.size() * scale);
    return ForScreen(file->Read(pixels), scale, points.size());
}

std::optional<SheetId> SkinImageSet::WholeSheetOf(int element)
{
    const ElementRow* row = FindElement(element);
    if (row == nullptr || row->kind == ElementRow::Cut) return std::nullopt;
    return row->states[0];
}

QImage SkinImageSet::GetSkinImage(int element, int state, int left, int top, int right, int bottom)
{
    const ElementRow* row = FindElement(element);
    if (row == nullptr) return {};
    switch (row->kind) {
        case ElementRow::Copy:  // each read is the caller's own picture already
        case ElementRow::Whole:
            return Sheet(*row->states[0]);
        case ElementRow::Cut:
            break;
    }
    if (state < kSkinNormal || state > kSkinDisabled) return {};
    const std::optional<SheetId> sheet = row->states[static_cast<std::size_t>(state)];
    if (!sheet) return {};
    return CutSkinImage(*sheet, layout::Rect{left, top, right, bottom});
}

}  // namespace vx7
