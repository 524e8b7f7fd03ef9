#pragma once
// The keyboard focus ring every skinned control draws: a thin ring in the skin's accent colour,
// shown only while the keyboard is what moves the focus. A window that gives a control the
// focus on its own (at activation) or a click that does shows no ring, so the pictures look as
// they always did until the user tabs; a click hides it again.

#include <QRect>
#include <QRgb>

class QPainter;
class QWidget;

namespace vx7::focus_ring {

// The amber of the bind menu's border and hover text.
inline constexpr QRgb kColour = 0xFFFDC415;
// Pixels between the control's edge and the ring.
inline constexpr int kInset = 1;

// A control took the focus for `reason` (a Qt::FocusReason): Tab, Backtab and shortcuts show
// the ring, a mouse click hides it, anything else keeps it as it was.
void NoteFocusIn(int reason);
// A mouse press on a control: the pointer is in use, the ring hides.
void NotePointer();
// Shows or hides the ring for whatever has the focus; repaints the focused control on a change.
void SetVisible(bool visible);
[[nodiscard]] bool Visible();

// `widget` has the focus and the keyboard moved it there.
[[nodiscard]] bool Shows(const QWidget* widget);
// The ring kInset pixels inside `rect`.
void Draw(QPainter& painter, const QRect& rect);
// Draws the ring inside the widget when Shows(widget).
void DrawFor(QPainter& painter, const QWidget& widget);

}  // namespace vx7::focus_ring
