#include "tray_menu.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <array>

#include "vx7/pages/bind_menu.h"
#include "vx7/skin/skin_common.h"

namespace vx7 {

namespace {

constexpr int kFontHeight = 16;

QColor Opaque(QRgb color)
{
    return QColor(qRed(color), qGreen(color), qBlue(color));
}

}  // namespace

TrayIconMenu::TrayIconMenu(QWidget* parent) : QMenu(parent), font_(CreateSkinFont(kFontHeight))
{
    setObjectName(QStringLiteral("menu"));
    setFont(font_);
    // Only the geometry comes from the sheet: the frame and one line of the menu font for each
    // entry, as the bind menu lays them out. The painting is our own.
    const int entryHeight = QFontMetrics(font_).height();
    setStyleSheet(QStringLiteral("QMenu { border: 1px solid transparent; padding: %1px 0px;"
                                 " margin: 0px; }"
                                 "QMenu::item { height: %2px; min-height: %2px; max-height: %2px;"
                                 " padding: 0px; margin: 0px; border: none; }")
                      .arg(BindMenu::kMargin - 1)
                      .arg(entryHeight));
}

QSize TrayIconMenu::sizeHint() const
{
    const QFontMetrics metrics(font_);
    int widest = 0;
    for (const QAction* action : actions()) {
        widest = std::max(widest, metrics.horizontalAdvance(action->text()));
    }
    // Wide enough for the longest caption inside the frame, and never narrower than ever.
    const int width = std::max(kWidth, 1 + BindMenu::kCaptionIndent + widest + 2);
    return {width, QMenu::sizeHint().height()};
}

QRect TrayIconMenu::AssumedIcon(QPoint pointer)
{
    return {pointer - QPoint(kAssumedIconHalf, kAssumedIconHalf),
            QSize(2 * kAssumedIconHalf + 1, 2 * kAssumedIconHalf + 1)};
}

QPoint TrayIconMenu::PlaceBeside(QSize menu, const QRect& icon, const QRect& available,
                                 const QRect& screen)
{
    const int w = menu.width();
    const int h = menu.height();
    // Above with the right edges aligned (where the menu has always opened), then below, left
    // and right of the icon.
    const std::array<QPoint, 4> sides{
        QPoint(icon.right() - w + 1, icon.top() - kGap - h),
        QPoint(icon.right() - w + 1, icon.bottom() + 1 + kGap),
        QPoint(icon.left() - kGap - w, icon.bottom() - h + 1),
        QPoint(icon.right() + 1 + kGap, icon.bottom() - h + 1),
    };
    for (const QRect& area : {available, screen}) {
        for (std::size_t i = 0; i < sides.size(); ++i) {
            QPoint corner = sides[i];
            // Slid along the icon's side into the area; the distance from the icon stays.
            if (i < 2) {
                corner.setX(std::clamp(corner.x(), area.left(),
                                       std::max(area.left(), area.right() - w + 1)));
            } else {
                corner.setY(std::clamp(corner.y(), area.top(),
                                       std::max(area.top(), area.bottom() - h + 1)));
            }
            const QRect placed(corner, menu);
            if (area.contains(placed) && !placed.intersects(icon)) return corner;
        }
    }
    // A screen too small for the menu beside the icon: above it, as far as the screen allows.
    return {
        std::clamp(sides[0].x(), screen.left(), std::max(screen.left(), screen.right() - w + 1)),
        std::max(screen.top(), sides[0].y())};
}

void TrayIconMenu::OpenBeside(const QRect& icon)
{
    ensurePolished();
    QScreen* screen = QGuiApplication::screenAt(icon.center());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    popup(PlaceBeside(sizeHint(), icon, screen->availableGeometry(), screen->geometry()));
}

void TrayIconMenu::paintEvent(QPaintEvent* /*event*/)
{
    // The bind menu's picture: dark ground, yellow frame, white captions, the one under the
    // pointer yellow.
    QPainter painter(this);
    painter.fillRect(rect(), Opaque(BindMenu::kBackgroundColor));
    painter.setPen(Opaque(BindMenu::kBorderColor));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const int entryHeight = QFontMetrics(font_).height();
    const QList<QAction*> entries = actions();
    for (int i = 0; i < entries.size(); ++i) {
        const QRect entry(QPoint(1, BindMenu::kMargin + i * entryHeight),
                          QPoint(width() - BindMenu::kEntryRightGap - 1,
                                 BindMenu::kMargin + (i + 1) * entryHeight - 1));
        const QRgb color =
            entries[i] == activeAction() ? BindMenu::kHoverTextColor : BindMenu::kTextColor;
        DrawTextInRect(entries[i]->text(), color, false, true,
                       entry.translated(BindMenu::kCaptionIndent, 0), &font_, painter);
    }
}

void TrayIconMenu::mouseReleaseEvent(QMouseEvent* event)
{
    // The right button opened the menu: its release, or that of a second right click, must not
    // pick an entry.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QMenu::mouseReleaseEvent(event);
}

}  // namespace vx7
