#pragma once
// The update program's settings file "config.ini" next to it: section "VX7", keys "Version"
// (the image's version text) and "Name" (the image's file name, relative to the folder).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "vx7/profiles/settings_file.h"

namespace vx7::updater {

inline constexpr std::string_view kConfigFileName = "config.ini";
inline constexpr std::string_view kConfigSection = "VX7";
inline constexpr std::string_view kVersionKey = "Version";
inline constexpr std::string_view kNameKey = "Name";
// Values are read as into a 260-unit buffer: 259 UTF-16 units at most.
inline constexpr std::size_t kMaxValueChars = kMaxSettingValueUnits;

enum class ConfigProblem {
    None,
    MissingFile,
    UnreadableFile,    // there, but not a regular file, too large, or not readable
    MissingVersion,    // no Version key, or an empty one
    MissingName,       // no Name key, or an empty one
    VersionNotInName,  // Version does not occur in Name after its first character
    NameNotAFileName,  // Name holds a path separator or is "." or ".."
    // Version is not a number the mouse can report ("1.10a", "1.1.0"): the update could not
    // tell whether the mouse runs it afterwards. Found by the release check, not the reader.
    VersionNotReportable,
};

struct UpdaterConfig {
    std::string name;     // `Name`
    std::string version;  // `Version`, the image's version text (`imageVersionText`)
    ConfigProblem problem = ConfigProblem::None;
    std::string detail;  // for UnreadableFile: why ("is not a regular file")
};

// A sentence for the command line: "config.ini has no Version".
[[nodiscard]] std::string ConfigProblemText(ConfigProblem problem);
// The same with the reason an existing file could not be read.
[[nodiscard]] std::string ConfigProblemText(const UpdaterConfig& config);

// Reads the two keys from settings text; a missing section or key reads as empty text. True
// when the configuration is usable; `config` holds what was read either way.
[[nodiscard]] bool ParseUpdaterConfig(std::string_view text, UpdaterConfig& config);
// Reads `folder`/config.ini as above (a regular file of bounded size; UTF-8, or UTF-8 or
// UTF-16LE with a byte-order mark). A missing file reads as empty text.
[[nodiscard]] bool ReadUpdaterConfig(const std::filesystem::path& folder, UpdaterConfig& config);

// True for a name that stays in its folder: no path separator, not "." or "..".
[[nodiscard]] bool IsPlainFileName(std::string_view name);
// Usable only when `version` occurs in `name` at a character position of 1 or more (the first
// occurrence counts; an empty version never is).
[[nodiscard]] bool VersionInName(std::string_view name, std::string_view version);

// The firmware number (110 for 1.10) of a version text written as the mouse's version is shown:
// two decimals after one or two digits without a leading zero ("1.10", "12.34", "0.05"), with or
// without the "V" before it ("V1.10"). The mouse reports four decimal digits, so nothing else is
// a version it can run: "1.1", "01.10", "1.10a", "1.1.0" and " 1.10" give nullopt.
[[nodiscard]] std::optional<std::uint16_t> ReportableFirmwareNumber(std::string_view version);

// The path of the image a configuration names: folder + "/" + name. The name stays relative to
// the folder even when it starts with "/".
[[nodiscard]] std::string ImagePath(const std::filesystem::path& folder, std::string_view name);

// Where the update program lives in the install layout: <program folder>/VX7 Firmware Update
// Tool; empty when the program folder cannot be found.
[[nodiscard]] std::filesystem::path UpdaterFolder();

}  // namespace vx7::updater
