#pragma once
// The pointer a window shows while it waits for the mouse.
//
// The desktop's busy pointer is animated in most cursor themes, and the Wayland client of the
// Qt this runs on (6.4) deletes the frame callback of an animated pointer from inside that very
// callback: the program crashes now and then while such a pointer is shown. On Wayland the
// busy pointer is therefore a still picture of our own, an arrow with an hourglass; elsewhere
// it is the theme's.

#include <QCursor>

namespace vx7 {

[[nodiscard]] QCursor BusyCursor();

// The still picture itself, drawn at `scale` device pixels a point (for tests and 2x screens).
[[nodiscard]] QCursor StillBusyCursor(qreal scale);

}  // namespace vx7
