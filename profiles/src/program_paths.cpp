/*
 * Works out where the program keeps its data and reads its few settings. ReadSettingsFile takes
 * the text that ReadSettingsFileText loads, and ValuesFrom turns it into values, with the app data
 * folder as the default data path. ParseSettingsText runs the same conversion on text already in
 * memory, but doesn't check that the data path exists. Everything here is looked up afresh on each
 * call; nothing is cached or created on disk.
 */
#include "vx7/profiles/program_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "vx7/profiles/settings_file.h"

namespace vx7 {
namespace {

namespace fs = std::filesystem;

// Accepts a name with an optional port: "example.org:8080" passes, while "example.org:", ":80" and
// "a:1:2" don't, the last because its port text "1:2" holds a colon.
bool IsHostName(std::string_view host)
{
    if (host.empty()) return false;
    const auto colon = host.find(':');
    const std::string_view name = host.substr(0, colon);
    if (name.empty()) return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
    }
    if (colon != std::string_view::npos) {
        const std::string_view port = host.substr(colon + 1);
        if (port.empty() || port.size() > 5) return false;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        }
    }
    return true;
}

// As a find-first on the exact text: a trailing separator or an empty text finds nothing.
bool NamesSomething(const std::string& path)
{
    if (path.empty() || path.back() == '/') return false;
    std::error_code ec;
    // symlink_status doesn't follow a final link, so a dangling link still counts as existing.
    return fs::exists(fs::symlink_status(path, ec));
}

// An empty HOME counts as unset, and the user database is asked instead. The result is empty when
// that has no answer either.
std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
        result != nullptr && result->pw_dir != nullptr) {
        // pw_dir points into the local buffer, so it has to be copied into the returned string
        // here.
        return result->pw_dir;
    }
    return {};
}

}  // namespace

std::string GetAppDataFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The XDG rules allow only absolute paths here; a relative one is ignored.
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    return home + "/.local/share";
}

namespace {

SettingsValues ValuesFrom(const SettingsFileText& file, std::string_view dataPathDefault)
{
    SettingsValues values;
    values.dataPath =
        file.Value(kSettingsSection, kDataPathKey).value_or(std::string(dataPathDefault));
    if (auto v = file.Value(kSettingsSection, kAutoStartKey)) values.autoStartAP = *v;
    // A host that fails the check leaves the default of SettingsValues in place.
    if (auto v = file.Value(kSettingsSection, kSupportHostKey); v && IsHostName(*v))
        values.supportHost = *v;
    return values;
}

}  // namespace

SettingsValues ParseSettingsText(std::string_view text, std::string_view dataPathDefault)
{
    return ValuesFrom(SettingsFileText::Parse(text), dataPathDefault);
}

ProgramSettings ReadSettingsFile()
{
    return ReadSettingsFile(SettingsFilePath(GetProgramFolder()));
}

ProgramSettings ReadSettingsFile(const std::string& settingsFilePath)
{
    const std::string appData = GetAppDataFolder();
    const SettingsFileRead file = ReadSettingsFileText(settingsFilePath);
    // An unreadable file counts as a missing one: the defaults hold, and the caller may say why.
    const SettingsValues values = ValuesFrom(file.text, appData);

    ProgramSettings settings;
    settings.settingsFilePath = settingsFilePath;
    if (file.status == SettingsFileStatus::Unreadable)
        settings.problem = settingsFilePath + " " + file.problem;
    settings.autoStartAP = values.autoStartAP;
    settings.supportHost = values.supportHost;
    // An empty or nonexistent configured path falls back to appData, which isn't checked itself
    // and may be empty.
    settings.dataFolder = NamesSomething(values.dataPath) ? values.dataPath : appData;
    settings.configuredDataFolder = settings.dataFolder;
    return settings;
}

}  // namespace vx7
