/*
 * Decides whether the keyboard focus is marked and draws the mark. Focus gained by Tab or a
 * shortcut turns the shared flag on, the mouse turns it off, and widgets ask for the ring through
 * DrawFor while painting.
 */
#include "vx7/skin/focus_ring.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace vx7::focus_ring {

namespace {
// One keyboard, one focus: the state is the application's.
bool visible = false;
}  // namespace

void NoteFocusIn(int reason)
{
    switch (reason) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            SetVisible(true);
            break;
        case Qt::MouseFocusReason:
            SetVisible(false);
            break;
        default:
            break;  // activation, popups: the ring stays as the user left it
    }
}

void NotePointer()
{
    SetVisible(false);
}

void SetVisible(bool on)
{
    if (visible == on) return;
    visible = on;
    // Only the focused widget can show the ring, so it alone needs a repaint.
    if (QWidget* focus = QApplication::focusWidget()) focus->update();
}

bool Visible()
{
    return visible;
}

bool Shows(const QWidget* widget)
{
    return visible && widget != nullptr && widget->hasFocus();
}

void Draw(QPainter& painter, const QRect& rect)
{
    // A one-pixel pen paints one pixel beyond the rectangle's width, hence the extra 1: with an
    // inset of 2, a widget 20 wide gives 15, painted as 16.
    const QRect ring = rect.adjusted(kInset, kInset, -kInset - 1, -kInset - 1);
    if (ring.width() < 2 || ring.height() < 2) return;
    // Callers such as ComboButton go on painting with their own pen and antialiasing, so both are
    // restored.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor::fromRgb(kColour), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(ring);
    painter.restore();
}

void DrawFor(QPainter& painter, const QWidget& widget)
{
    if (Shows(&widget)) Draw(painter, widget.rect());
}

}  // namespace vx7::focus_ring
