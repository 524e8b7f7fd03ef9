#pragma once
// Advisory whole-file locks with a bounded wait, the cross-process hold on the mouse.

#include <chrono>

#include "vx7/device/hid_transport.h"

namespace vx7 {

// Takes an exclusive flock on `fd`, trying until `wait` has passed; false when another open
// file description keeps it. A descriptor that cannot be locked at all counts as held.
[[nodiscard]] bool LockFileWithin(int fd, std::chrono::milliseconds wait);

// The hold of a locked lock file: closing the descriptor drops the lock.
class LockFileHold final : public MouseHold {
public:
    explicit LockFileHold(int fd) : fd_(fd) {}
    ~LockFileHold() override;
    LockFileHold(const LockFileHold&) = delete;
    LockFileHold& operator=(const LockFileHold&) = delete;

private:
    int fd_;
};

}  // namespace vx7
