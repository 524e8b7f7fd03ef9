#include "vx7/updater/updater_config.h"

#include <ini.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "vx7/profiles/program_paths.h"

namespace vx7::updater {

namespace {

bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// At most kMaxValueChars characters; a multi-byte character is never split.
std::string CutValue(std::string_view value)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const bool lead = (static_cast<unsigned char>(value[i]) & 0xC0) != 0x80;
        if (lead && ++chars > kMaxValueChars) return std::string(value.substr(0, i));
    }
    return std::string(value);
}

// A value in matching quotes reads without them, as the platform's profile reader does.
std::string_view Unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

struct TextSource {
    std::string_view text;
    std::size_t pos = 0;
};

// Feeds the parser one line at a time. A line longer than the parser's buffer is cut and the
// rest of it dropped, so the tail of an over-long value can never read as a line of its own.
char* ReadLine(char* str, int num, void* stream)
{
    auto& src = *static_cast<TextSource*>(stream);
    if (src.pos >= src.text.size() || num < 3) return nullptr;
    const std::size_t newline = src.text.find('\n', src.pos);
    const std::size_t end = newline == std::string_view::npos ? src.text.size() : newline + 1;
    std::string_view line = src.text.substr(src.pos, end - src.pos);
    src.pos = end;
    const auto room = static_cast<std::size_t>(num) - 1;
    if (line.size() > room) {
        std::memcpy(str, line.data(), room - 1);
        str[room - 1] = '\n';
        str[room] = '\0';
        return str;
    }
    std::memcpy(str, line.data(), line.size());
    str[line.size()] = '\0';
    return str;
}

struct Found {
    std::optional<std::string> version;
    std::optional<std::string> name;
};

int OnValue(void* user, const char* section, const char* key, const char* value)
{
    auto& found = *static_cast<Found*>(user);
    if (section == nullptr || key == nullptr || value == nullptr) return 1;
    if (!SameText(section, kConfigSection)) return 1;
    // The first occurrence of a key counts, as with the platform's profile reader.
    if (SameText(key, kVersionKey) && !found.version) found.version = CutValue(Unquote(value));
    if (SameText(key, kNameKey) && !found.name) found.name = CutValue(Unquote(value));
    return 1;
}

}  // namespace

std::string ConfigProblemText(ConfigProblem problem)
{
    switch (problem) {
        case ConfigProblem::None:
            return "config.ini is usable";
        case ConfigProblem::MissingFile:
            return "there is no config.ini";
        case ConfigProblem::MissingVersion:
            return "config.ini has no Version in its [VX7] section";
        case ConfigProblem::MissingName:
            return "config.ini has no Name in its [VX7] section";
        case ConfigProblem::VersionNotInName:
            return "the Name in config.ini does not carry the Version after its first character";
        case ConfigProblem::NameNotAFileName:
            return "the Name in config.ini is not a file name in the update folder";
    }
    return "config.ini is unusable";
}

bool IsPlainFileName(std::string_view name)
{
    // The image must come from the update folder itself, never from beside or above it.
    return name.find_first_of("/\\") == std::string_view::npos && name != "." && name != "..";
}

bool VersionInName(std::string_view name, std::string_view version)
{
    if (version.empty()) return false;
    const std::size_t at = name.find(version);
    return at != std::string_view::npos && at >= 1;
}

bool ParseUpdaterConfig(std::string_view text, UpdaterConfig& config)
{
    Found found;
    TextSource source{text, 0};
    // Syntax errors only mean that some line was not a key; the keys that were found count.
    (void)ini_parse_stream(&ReadLine, &source, &OnValue, &found);
    config.version = found.version.value_or("");
    config.name = found.name.value_or("");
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

bool ReadUpdaterConfig(const std::filesystem::path& folder, UpdaterConfig& config)
{
    std::ifstream in(folder / std::string(kConfigFileName), std::ios::binary);
    if (!in) {
        config = UpdaterConfig{};
        config.problem = ConfigProblem::MissingFile;
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseUpdaterConfig(text, config);
}

std::string ImagePath(const std::filesystem::path& folder, std::string_view name)
{
    // Plain concatenation: a path join would let a name starting with "/" replace the folder.
    return folder.native() + "/" + std::string(name);
}

std::filesystem::path UpdaterFolder()
{
    const std::filesystem::path folder = GetProgramFolder();
    if (folder.empty()) return {};
    return folder / std::string(kUpdaterFolderName);
}

}  // namespace vx7::updater
