#pragma once
// Advisory whole-file locks with a bounded wait, the cross-process hold on the mouse.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "vx7/device/hid_transport.h"

namespace vx7 {

// Takes an exclusive flock on `fd`, trying until `wait` has passed; false when another open
// file description keeps it. A descriptor that cannot be locked at all counts as held.
[[nodiscard]] bool LockFileWithin(int fd, std::chrono::milliseconds wait);

// Opens the lock file at `path` for a hold on the mouse, creating it (mode 0600) when missing.
// Anyone who can open a file can flock it, so only a file nobody but the mouse's users can open
// is taken: a regular file, not a link, owned by us or by `alsoTrusted` (the emulator's user),
// without access for group or others (ours is tightened to 0600). -1 with `problem` set, a
// clause for the user, when it cannot be used.
[[nodiscard]] int OpenOwnLockFile(const std::string& path, std::optional<uid_t> alsoTrusted,
                                  std::string& problem);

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
