#pragma once
// Advisory whole-file locks with a bounded wait, the cross-process hold on the mouse.

#include <chrono>

namespace vx7 {

// Takes an exclusive flock on `fd`, trying until `wait` has passed; false when another open
// file description keeps it. A descriptor that cannot be locked at all counts as held.
[[nodiscard]] bool LockFileWithin(int fd, std::chrono::milliseconds wait);

}  // namespace vx7
