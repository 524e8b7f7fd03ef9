#pragma once
// Reading a file that came from outside: a regular file only, and only up to a size limit, so a
// FIFO never hangs the reader and /dev/zero never fills the memory.

#include <cstddef>
#include <string>

namespace vx7 {

enum class BoundedRead { Ok, CannotOpen, TooLarge };

// The whole file in `bytes`. On failure `problem` says why in a few words for a sentence
// ("it is a folder", "it is larger than 1024 bytes", "no such file or directory").
[[nodiscard]] BoundedRead ReadBoundedFile(const std::string& path, std::size_t maxBytes,
                                          std::string& bytes, std::string& problem);

// strerror's text starting in lower case, for the end of a sentence.
[[nodiscard]] std::string ErrnoText(int error);

}  // namespace vx7
