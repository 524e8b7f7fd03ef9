#pragma once
// The one reader of the suite's settings files (Config.ini, the update program's config.ini),
// with the rules of the Windows profile-string reader those files come from:
//   - a line is "[section]", "key=value", a comment starting with ';', or ignored;
//   - no inline comments: a ';' inside a value is part of it; no continuation lines;
//   - section and key names compare without regard to case; the first key of a name wins;
//   - blanks around names and values go, and so do matching quotes around a value;
//   - a value is cut at 259 UTF-16 units, as a 260-unit buffer holds (never inside a character);
//   - the text is UTF-8, UTF-8 with a byte-order mark, or UTF-16LE with a byte-order mark.
// No global state: readers on several threads never meet.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx7 {

inline constexpr std::size_t kMaxSettingValueUnits = 259;
// Settings files are a few lines; anything this big is not one.
inline constexpr std::int64_t kMaxSettingsFileSize = 1024 * 1024;

class SettingsFileText {
public:
    // The file's bytes as they stand on disk.
    [[nodiscard]] static SettingsFileText Parse(std::string_view bytes);

    // The value as UTF-8, or nullopt when the section or the key is missing.
    [[nodiscard]] std::optional<std::string> Value(std::string_view section,
                                                   std::string_view key) const;

private:
    struct Entry {
        std::string section;
        std::string key;
        std::string value;
    };
    std::vector<Entry> entries_;  // in file order
};

// The file's bytes, decoded to UTF-8 (byte-order marks removed).
[[nodiscard]] std::string DecodeSettingsText(std::string_view bytes);

enum class SettingsFileStatus {
    Ok,
    Missing,     // no such file: callers use their defaults
    Unreadable,  // there, but not a regular file, too large, or not readable
};

struct SettingsFileRead {
    SettingsFileStatus status = SettingsFileStatus::Missing;
    // For Unreadable: why, to stand after the file's name ("is not a regular file").
    std::string problem;
    SettingsFileText text;
};

// Reads a regular file of at most kMaxSettingsFileSize bytes; a FIFO, a device or a folder is
// refused without being read, so it can neither hang the reader nor fill its memory.
[[nodiscard]] SettingsFileRead ReadSettingsFileText(const std::string& path);

}  // namespace vx7
