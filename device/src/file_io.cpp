/*
 * Reads a whole regular file into memory under a size limit and words any failure as a clause for
 * the user. The type and size checks run on the opened descriptor, so they describe the very file
 * that is then read. Failures after the open fall through to one shared close and cleanup.
 */
#include "vx7/device/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace vx7 {

// Lowercases a leading ASCII capital so the text can stand inside a sentence.
std::string ErrnoText(int error)
{
    std::string text = std::strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

BoundedRead ReadBoundedFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                            std::string& problem)
{
    bytes.clear();
    problem.clear();
    // Non-blocking, so opening a FIFO without a writer returns at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        problem = ErrnoText(errno);
        return BoundedRead::CannotOpen;
    }
    struct stat st {};
    BoundedRead result = BoundedRead::Ok;
    if (::fstat(fd, &st) != 0) {
        problem = ErrnoText(errno);
        result = BoundedRead::CannotOpen;
    } else if (S_ISDIR(st.st_mode)) {
        problem = "it is a folder";
        result = BoundedRead::CannotOpen;
    } else if (!S_ISREG(st.st_mode)) {
        problem = "it is not a regular file";
        result = BoundedRead::CannotOpen;
    } else if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        result = BoundedRead::TooLarge;
    } else {
        // The size may change while we read: never take more than one byte past the limit.
        bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
        std::size_t done = 0;
        for (;;) {
            // A full buffer is not yet end of file. With a limit of 100 and a reported size of 10,
            // the buffer starts at 11 bytes and grows to 22, 44, 88 and then 101; filling byte 101
            // proves the file too large.
            if (done == bytes.size()) {
                if (done > maxBytes) break;
                bytes.resize(std::min(maxBytes + 1, done * 2));
            }
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                problem = ErrnoText(errno);
                result = BoundedRead::CannotOpen;
                break;
            }
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        // Drops the unused tail, at least the spare byte when the size held steady.
        bytes.resize(done);
        if (result == BoundedRead::Ok && done > maxBytes) result = BoundedRead::TooLarge;
    }
    ::close(fd);
    if (result == BoundedRead::TooLarge)
        problem = "it is larger than " + std::to_string(maxBytes) + " bytes";
    // Callers never see partial content: any result but Ok leaves the buffer empty.
    if (result != BoundedRead::Ok) bytes.clear();
    return result;
}

}  // namespace vx7
