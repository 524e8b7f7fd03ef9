/*
 * Turns the config.ini of an update folder into a version and an image name, and says in words why
 * one cannot be used. Text reaches the checks from memory or from the folder's file, and both
 * routes end in the same function, so they apply the same rules. The checks yield one problem
 * value, which the text functions turn into a sentence fragment. The remaining helpers convert a
 * version text into the number a mouse reports and build the paths of the image and the update
 * folder.
 */
#include "vx7/updater/updater_config.h"

#include <algorithm>

#include "vx7/base/program_folders.h"
#include "vx7/device/file_io.h"
#include "vx7/profiles/program_paths.h"
#include "vx7/profiles/settings_file.h"

namespace vx7::updater {

std::string ConfigProblemText(ConfigProblem problem)
{
    switch (problem) {
        case ConfigProblem::None:
            return "config.ini is usable";
        case ConfigProblem::MissingFile:
            return "there is no config.ini";
        case ConfigProblem::UnreadableFile:
            return "config.ini cannot be read";
        case ConfigProblem::MissingVersion:
            return "config.ini has no Version in its [VX7] section";
        case ConfigProblem::MissingName:
            return "config.ini has no Name in its [VX7] section";
        case ConfigProblem::VersionNotInName:
            return "the Name in config.ini does not carry the Version after its first character";
        case ConfigProblem::NameNotAFileName:
            return "the Name in config.ini is not a file name in the update folder";
        case ConfigProblem::VersionNotReportable:
            return "the Version in config.ini is not a version number the mouse can report";
    }
    return "config.ini is unusable";
}

bool IsPlainFileName(std::string_view name)
{
    // The image must come from the update folder itself, never from beside or above it.
    return name.find_first_of("/\\") == std::string_view::npos && name != "." && name != "..";
}

// The version must start at index 1 or later: "1.10" is found at 1 in "V1.10.bin" and passes,
// while "V1.10" is found at 0 and is refused.
bool VersionInName(std::string_view name, std::string_view version)
{
    if (version.empty()) return false;
    const std::size_t at = name.find(version);
    return at != std::string_view::npos && at >= 1;
}

std::optional<std::uint16_t> ReportableFirmwareNumber(std::string_view version)
{
    std::string_view text = version;
    if (!text.empty() && (text.front() == 'V' || text.front() == 'v')) text.remove_prefix(1);
    const auto digit = [&](std::size_t i) {
        // The bounds test comes first, so an index past the end is simply no digit; value() has no
        // such test and needs an index already checked here.
        return i < text.size() && text[i] >= '0' && text[i] <= '9';
    };
    const auto value = [&](std::size_t i) { return static_cast<unsigned>(text[i] - '0'); };
    // "D.DD" or "DD.DD", the first digit of two never 0: as "%.2f" writes 0 to 99.99.
    std::size_t whole = 0;
    while (digit(whole) && whole < 2) ++whole;
    if (whole == 0 || (whole == 2 && text[0] == '0')) return std::nullopt;
    // The exact length rules out trailing text and keeps text[whole] in range. "100.00" fails
    // because the scan stops after two digits and finds '0' where the point belongs.
    if (text.size() != whole + 3 || text[whole] != '.' || !digit(whole + 1) || !digit(whole + 2))
        return std::nullopt;
    unsigned number = 0;
    for (std::size_t i = 0; i < whole; ++i) number = number * 10 + value(i);
    // "V1.10" gives 1, then 1 * 100 + 1 * 10 + 0 = 110. The largest result, 9999, fits 16 bits.
    number = number * 100 + value(whole + 1) * 10 + value(whole + 2);
    return static_cast<std::uint16_t>(number);
}

namespace {

// Version and name stay filled in even when a check fails, so callers can still examine them. The
// first failing check decides the problem.
bool TakeConfig(const SettingsFileText& file, UpdaterConfig& config)
{
    config.version = file.Value(kConfigSection, kVersionKey).value_or("");
    config.name = file.Value(kConfigSection, kNameKey).value_or("");
    config.detail.clear();
    if (config.version.empty())
        config.problem = ConfigProblem::MissingVersion;
    else if (config.name.empty())
        config.problem = ConfigProblem::MissingName;
    else if (!IsPlainFileName(config.name))
        config.problem = ConfigProblem::NameNotAFileName;
    else if (!VersionInName(config.name, config.version))
        config.problem = ConfigProblem::VersionNotInName;
    else
        config.problem = ConfigProblem::None;
    return config.problem == ConfigProblem::None;
}

bool LooksLikeText(std::string_view text)
{
    // Tabs and line ends are all the control characters a settings file has.
    return std::none_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t' && c != '\n' && c != '\r') || u == 0x7F;
    });
}

}  // namespace

std::string ConfigProblemText(const UpdaterConfig& config)
{
    // The detail continues the sentence, as in "config.ini is not a text file".
    if (config.problem == ConfigProblem::UnreadableFile && !config.detail.empty())
        return "config.ini " + config.detail;
    return ConfigProblemText(config.problem);
}

bool ParseUpdaterConfig(std::string_view text, UpdaterConfig& config)
{
    return TakeConfig(SettingsFileText::Parse(text), config);
}

bool ReadUpdaterConfig(const std::filesystem::path& folder, UpdaterConfig& config)
{
    const SettingsFileRead file = ReadSettingsFileText(folder / std::string(kConfigFileName));
    if (file.status != SettingsFileStatus::Ok) {
        // Clears values left from an earlier read before the problem is recorded.
        config = UpdaterConfig{};
        config.problem = file.status == SettingsFileStatus::Missing ? ConfigProblem::MissingFile
                                                                    : ConfigProblem::UnreadableFile;
        config.detail = file.problem;
        return false;
    }
    if (TakeConfig(file.text, config)) return true;
    // A binary file reads as one without keys; say what it is instead.
    std::string bytes;
    std::string why;
    // The file is read again only when both keys came back empty. If that read fails or the
    // content is text, the missing-version problem stands.
    if (config.version.empty() && config.name.empty() &&
        ReadBoundedFile((folder / std::string(kConfigFileName)).string(),
                        static_cast<std::size_t>(kMaxSettingsFileSize), bytes,
                        why) == BoundedRead::Ok &&
        !LooksLikeText(DecodeSettingsText(bytes))) {
        config.problem = ConfigProblem::UnreadableFile;
        config.detail = "is not a text file";
    }
    return false;
}

std::string ImagePath(const std::filesystem::path& folder, std::string_view name)
{
    // Plain concatenation: a path join would let a name starting with "/" replace the folder.
    return folder.native() + "/" + std::string(name);
}

std::filesystem::path UpdaterFolder()
{
    const std::string folder = GetProgramFolder();
    if (folder.empty()) return {};
    // The qualification is needed: inside this function the plain name finds the function itself,
    // which takes no argument.
    return vx7::UpdaterFolder(folder);
}

}  // namespace vx7::updater
