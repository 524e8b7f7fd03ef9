#include "vx7/pages/bind_menu.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>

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
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint |
                          Qt::NoDropShadowWindowHint),
      font_(CreateSkinFont(kFontHeight))
{
    setObjectName(QStringLiteral("menu"));
    setWindowTitle(QStringLiteral("menu"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11NetWmWindowTypeDropDownMenu);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setGeometry(rect);
}

BindMenu::~BindMenu()
{
    ReleasePointer();
}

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
    return entries_.isEmpty() ? 0 : QFontMetrics(font_).height();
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

void BindMenu::ShowMenu(int placement, int x, int y)
{
    Layout();
    hoverIndex_ = -1;
    if (entries_.isEmpty()) return;
    QPoint corner(x, y);
    if (placement == kPlaceAbove) corner = QPoint(x, y - height());
    if (placement == kPlaceAboveRight) corner = QPoint(x - width(), y - height());
    move(corner);
    Layout();
    show();
    update();
    TakePointer();
}

void BindMenu::CloseMenu()
{
    if (!isVisible()) return;
    hide();
    const QPointer<BindMenu> self(this);
    emit menuClosed();
    if (self) ReleasePointer();
}

void BindMenu::TakePointer()
{
    grabMouse();
    grabbing_ = true;
    // On X a window can take the pointer only once it is mapped; paintEvent tries again.
    if (QWindow* window = windowHandle()) nativeGrab_ = window->setMouseGrabEnabled(true);
}

void BindMenu::ReleasePointer()
{
    if (!grabbing_) return;
    grabbing_ = false;
    nativeGrab_ = false;
    releaseMouse();
}

void BindMenu::hideEvent(QHideEvent* event)
{
    ReleasePointer();
    QWidget::hideEvent(event);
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
    if (grabbing_ && !nativeGrab_ && windowHandle()) {
        nativeGrab_ = windowHandle()->setMouseGrabEnabled(true);
    }
    QPainter painter(this);
    painter.fillRect(rect(), Opaque(kBackgroundColor));
    painter.setPen(Opaque(kBorderColor));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    for (int i = 0; i < entries_.size(); ++i) {
        const BindMenuItem& entry = entries_[i];
        const QRgb color = i == hoverIndex_ ? kHoverTextColor : kTextColor;
        DrawTextInRect(entry.caption, color, false, true, entry.rect.translated(kCaptionIndent, 0),
                       &font_, painter);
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
        // Only the grab brings a press from elsewhere here.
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
    // The owner may run a modal popup while handling the pick; the pointer must be free for
    // it. The menu itself stays on screen until the handling returns.
    ReleasePointer();
    const QPointer<BindMenu> self(this);
    emit itemPicked(id);
    if (self) CloseMenu();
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
