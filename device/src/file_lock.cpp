#include "vx7/device/file_lock.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace vx7 {

bool LockFileWithin(int fd, std::chrono::milliseconds wait)
{
    using namespace std::chrono_literals;
    // Polled rather than blocking, so the wait stays bounded without signals.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        // A file system without locks leaves nothing to serialise against: go on as before.
        if (errno != EWOULDBLOCK && errno != EINTR) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
}

LockFileHold::~LockFileHold()
{
    ::close(fd_);
}

}  // namespace vx7
