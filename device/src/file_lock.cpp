#include "vx7/device/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

namespace vx7 {

namespace {

constexpr const char* kNothingSent = "; nothing was sent to the mouse";

std::string ErrorWords(int err)
{
    std::string text = std::strerror(err);
    // strerror capitalises; the text goes inside a sentence.
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        !std::isupper(static_cast<unsigned char>(text[1])))
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

int Refuse(int fd, std::string& problem, std::string why)
{
    if (fd >= 0) ::close(fd);
    problem = std::move(why) + kNothingSent;
    return -1;
}

}  // namespace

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

int OpenOwnLockFile(const std::string& path, std::optional<uid_t> alsoTrusted, std::string& problem)
{
    problem.clear();
    // Read-only is all flock needs; never through a link, and a FIFO put there must not block us.
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    const std::string named = "the lock file " + path;
    int fd = -1;
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
        // An existing file is opened without O_CREAT: with fs.protected_regular the kernel
        // refuses O_CREAT on another user's file in a sticky folder, even when it exists.
        fd = ::open(path.c_str(), kFlags);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
            if (fd < 0 && errno == EEXIST) continue;  // another program made it first
        }
        if (fd < 0) {
            const int err = errno;
            if (err == ELOOP) return Refuse(-1, problem, named + " is a link");
            return Refuse(-1, problem, named + " cannot be opened: " + ErrorWords(err));
        }
    }
    if (fd < 0) return Refuse(-1, problem, named + " keeps changing");
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Refuse(fd, problem, named + " is not a regular file");
    const bool ours = st.st_uid == ::geteuid();
    if (!ours && !(alsoTrusted && st.st_uid == *alsoTrusted)) {
        return Refuse(fd, problem,
                      named + " belongs to another user (uid " + std::to_string(st.st_uid) + ")");
    }
    constexpr mode_t kOthersOpen = S_IRWXG | S_IRWXO;
    if ((st.st_mode & kOthersOpen) != 0) {
        // Ours, made by a tool with a looser umask: closed to others from now on.
        if (!ours || ::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
            return Refuse(fd, problem, named + " can be opened by other users");
    }
    return fd;
}

LockFileHold::~LockFileHold()
{
    ::close(fd_);
}

}  // namespace vx7
