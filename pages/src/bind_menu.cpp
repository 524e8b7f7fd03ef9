#include "vx7/pages/bind_menu.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "pages_accessible.h"
#include "vx7/skin/skin_common.h"

namespace vx7 {

namespace {
constexpr int kFontHeight = 16;

QColor Opaque(QRgb color)
{
    return QColor(qRed(color), qGreen(color), qBlue(color));
}
}  // namespace

BindMenu::BindMenu(QWidget* parent, const QRect& rect)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::NoDropShadowWindowHint),
      font_(kFontHeight)
{
    setObjectName(QStringLiteral("menu"));
    setWindowTitle(QStringLiteral("menu"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11NetWmWindowTypeDropDownMenu);
    setAttribute(Qt::WA_NoSystemBackground);
    // The press that closes the menu goes on to our window beneath it by ReplayPress: Qt's
    // own replay depends on the platform granting the popup a keyboard grab.
    setAttribute(Qt::WA_NoMouseReplay);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setGeometry(rect);
    InstallPagesAccessibility();
}

BindMenu::~BindMenu() = default;

void BindMenu::AddEntry(int id, const QString& caption)
{
    if (FindEntry(id)) return;
    entries_.append(BindMenuItem{id, QRect(), caption});
}

const BindMenuItem* BindMenu::FindEntry(int id) const
{
    for (const BindMenuItem& entry : entries_) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

std::optional<ComboMenu::Item> BindMenu::FindItem(int id) const
{
    const BindMenuItem* entry = FindEntry(id);
    if (!entry) return std::nullopt;
    return Item{entry->id, entry->caption};
}

int BindMenu::EntryHeight() const
{
    // The height the text helper centres with: the font's line height.
    return entries_.isEmpty() ? 0 : QFontMetrics(font_.Get()).height();
}

void BindMenu::Layout()
{
    if (entries_.isEmpty()) {
        hide();
        return;
    }
    const int h = EntryHeight();
    const int w = width();
    for (int i = 0; i < entries_.size(); ++i) {
        entries_[i].rect = QRect(QPoint(1, kMargin + i * h),
                                 QPoint(w - kEntryRightGap - 1, kMargin + (i + 1) * h - 1));
    }
    resize(w, static_cast<int>(entries_.size()) * h + 2 * kMargin);
}

QRect BindMenu::AnchorFor(int placement, QPoint point) const
{
    const QWidget* owner = parentWidget();
    if (owner && !owner->isWindow() && placement != kPlaceAboveRight) {
        const QRect button(owner->mapToGlobal(QPoint(0, 0)), owner->size());
        const QPoint corner = placement == kPlaceBelow
                                  ? QPoint(button.left(), button.top() + button.height())
                                  : button.topLeft();
        if (corner == point) return button;
    }
    return QRect(point, QSize(0, 0));
}

QPoint BindMenu::PlaceMenu(int placement, QPoint point, const QRect& anchor, QSize size,
                           const QRect& screen)
{
    const bool wantAbove = placement == kPlaceAbove || placement == kPlaceAboveRight;
    const int below = anchor.top() + anchor.height();
    const int above = anchor.top() - size.height();
    int x = placement == kPlaceAboveRight ? point.x() - size.width() : point.x();
    int y = wantAbove ? above : below;
    if (screen.isEmpty()) return {x, y};
    const int screenBottom = screen.top() + screen.height();
    const bool fitsBelow = below + size.height() <= screenBottom;
    const bool fitsAbove = above >= screen.top();
    if (wantAbove && !fitsAbove && fitsBelow) y = below;
    if (!wantAbove && !fitsBelow && fitsAbove) y = above;
    // Fitting on neither side, it is slid onto the screen; its top stays visible first.
    y = std::max(screen.top(), std::min(y, screenBottom - size.height()));
    x = std::max(screen.left(), std::min(x, screen.left() + screen.width() - size.width()));
    return {x, y};
}

void BindMenu::ShowMenu(int placement, int x, int y)
{
    ShowMenuBeside(placement, QPoint(x, y), AnchorFor(placement, QPoint(x, y)));
}

void BindMenu::ShowMenuBeside(int placement, QPoint point, const QRect& anchor)
{
    Layout();
    hoverIndex_ = -1;
    if (entries_.isEmpty()) return;
    QRect screen;
    // A Wayland client does not know where its windows are; the compositor keeps the popup on
    // the screen there, relative to the parent window.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        const QScreen* at = QGuiApplication::screenAt(point);
        if (!at) at = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (at) screen = at->availableGeometry();
    }
    move(PlaceMenu(placement, point, anchor, size(), screen));
    Layout();
    open_ = true;
    show();
    update();
}

void BindMenu::CloseMenu()
{
    if (!isVisible()) return;
    hide();  // the closing notice goes out from hideEvent
}

void BindMenu::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Also when the window system ended the popup (a press elsewhere on Wayland).
    if (!std::exchange(open_, false)) return;
    emit menuClosed();
}

bool BindMenu::BlockedByModal() const
{
    // The owner's handling of a pick may be running a modal popup while the menu is still on
    // screen; the menu must not start a second pick under it.
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && !modal->isAncestorOf(this);
}

int BindMenu::EntryAt(QPoint point) const
{
    for (int i = 0; i < entries_.size(); ++i) {
        if (entries_[i].rect.contains(point)) return i;
    }
    return -1;
}

void BindMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Opaque(kBackgroundColor));
    painter.setPen(Opaque(kBorderColor));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    for (int i = 0; i < entries_.size(); ++i) {
        const BindMenuItem& entry = entries_[i];
        const QRgb color = i == hoverIndex_ ? kHoverTextColor : kTextColor;
        DrawTextInRect(entry.caption, color, false, true, entry.rect.translated(kCaptionIndent, 0),
                       &font_.Get(), painter);
    }
}

void BindMenu::mouseMoveEvent(QMouseEvent* event)
{
    if (BlockedByModal()) return;
    const int index = EntryAt(event->position().toPoint());
    if (index >= 0 && index != hoverIndex_) {
        hoverIndex_ = index;
        update();
    }
}

void BindMenu::mousePressEvent(QMouseEvent* event)
{
    if (BlockedByModal()) return;
    const QPoint point = event->position().toPoint();
    if (!rect().contains(point)) {
        // Only the popup's hold on the pointer brings a press from elsewhere here.
        if (event->button() != Qt::LeftButton) return;
        CloseMenu();
        ReplayPress(*event);
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    hoverIndex_ = EntryAt(point);
    if (hoverIndex_ < 0) CloseMenu();
    update();
}

void BindMenu::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A quick second press is still a press.
    mousePressEvent(event);
}

void BindMenu::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || BlockedByModal()) return;
    hoverIndex_ = EntryAt(event->position().toPoint());
    update();
    if (hoverIndex_ < 0) return;
    PickIndex(hoverIndex_);
}

void BindMenu::PickIndex(int index)
{
    const int id = entries_[index].id;
    // The popup goes first: while it is open the pointer and the keyboard are its own, and the
    // owner may run a popup of its own for the pick. The closing notice follows the report.
    const bool wasOpen = std::exchange(open_, false);
    hide();
    const QPointer<BindMenu> self(this);
    emit itemPicked(id);
    if (self && wasOpen) emit menuClosed();
}

void BindMenu::MarkItem(int id)
{
    hoverIndex_ = -1;
    for (int i = 0; i < entries_.size(); ++i) {
        if (entries_[i].id == id) hoverIndex_ = i;
    }
    if (hoverIndex_ < 0 && !entries_.isEmpty()) hoverIndex_ = 0;
    update();
}

bool BindMenu::HandleMenuKey(QKeyEvent& event)
{
    if (!isVisible() || entries_.isEmpty() || BlockedByModal()) return false;
    const int last = static_cast<int>(entries_.size()) - 1;
    const bool alt = event.modifiers().testFlag(Qt::AltModifier);
    int mark = hoverIndex_;
    switch (event.key()) {
        case Qt::Key_Down:
            if (alt) {
                CloseMenu();
                return true;
            }
            mark = hoverIndex_ < 0 || hoverIndex_ >= last ? 0 : hoverIndex_ + 1;
            break;
        case Qt::Key_Up:
            if (alt) {
                CloseMenu();
                return true;
            }
            mark = hoverIndex_ <= 0 ? last : hoverIndex_ - 1;
            break;
        case Qt::Key_Home:
        case Qt::Key_PageUp:
            mark = 0;
            break;
        case Qt::Key_End:
        case Qt::Key_PageDown:
            mark = last;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (event.isAutoRepeat()) return true;
            if (hoverIndex_ >= 0) {
                PickIndex(hoverIndex_);
            } else {
                CloseMenu();
            }
            return true;
        case Qt::Key_Escape:
        case Qt::Key_F4:
            CloseMenu();
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            CloseMenu();
            return false;
        default:
            // Other keys do nothing while the menu is open.
            return true;
    }
    if (mark != hoverIndex_) {
        hoverIndex_ = mark;
        update();
    }
    return true;
}

void BindMenu::keyPressEvent(QKeyEvent* event)
{
    if (HandleMenuKey(*event)) {
        event->accept();
        return;
    }
    // Keys reach the popup itself while it is open. Tab has closed it and moves on from the
    // control that opened it, as if the menu had never been there.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && parentWidget() &&
        !isVisible()) {
        QCoreApplication::sendEvent(parentWidget(), event);
        return;
    }
    QWidget::keyPressEvent(event);
}

void BindMenu::ReplayPress(const QMouseEvent& event)
{
    const QPoint global = event.globalPosition().toPoint();
    QWidget* target = QApplication::widgetAt(global);
    if (!target) return;  // the desktop or another program: the press ends here
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (target->window() != modal && !modal->isAncestorOf(target)) return;
    }
    QWindow* window = target->window()->windowHandle();
    if (!window) return;
    const QPointF local = window->mapFromGlobal(event.globalPosition());
    auto* press =
        new QMouseEvent(QEvent::MouseButtonPress, local, local, event.globalPosition(),
                        event.button(), event.buttons(), event.modifiers(), event.pointingDevice());
    QCoreApplication::postEvent(window, press);
}

}  // namespace vx7
