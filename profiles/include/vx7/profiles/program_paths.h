#pragma once
// The two roots every file is found from: the program folder (the program and its read-only
// resources) and the data folder (profiles), chosen by the settings file.

#include <string>
#include <string_view>

#include "vx7/base/program_folders.h"
#include "vx7/profiles/settings_file.h"

namespace vx7 {

inline constexpr std::string_view kSettingsSection = "ConfigData";
inline constexpr std::string_view kDataPathKey = "DataPath";
inline constexpr std::string_view kAutoStartKey = "AutoStartAP";
inline constexpr std::string_view kSupportHostKey = "SupportHost";
inline constexpr std::string_view kDefaultAutoStart = "0";
inline constexpr std::string_view kDefaultSupportHost = "www.quorvex.com";
// Values are cut to this many UTF-16 units, as a 260-unit buffer holds.
inline constexpr std::size_t kMaxSettingUnits = kMaxSettingValueUnits;

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share. Not created.
[[nodiscard]] std::string GetAppDataFolder();

// The raw values of section "ConfigData", each with its default when the file, the section
// or the key is missing.
struct SettingsValues {
    std::string dataPath;
    std::string autoStartAP = std::string(kDefaultAutoStart);
    std::string supportHost = std::string(kDefaultSupportHost);
};
// Parses settings text; dataPathDefault stands in for a missing "DataPath".
[[nodiscard]] SettingsValues ParseSettingsText(std::string_view text,
                                               std::string_view dataPathDefault);

// What the configuration program keeps from its settings file.
struct ProgramSettings {
    std::string settingsFilePath;
    std::string dataFolder;            // in effect
    std::string configuredDataFolder;  // as configured, after the fall-back
    std::string autoStartAP;
    std::string supportHost;  // a bare host name, never a URL piece
    // Empty, or why an existing settings file was not read ("... is not a regular file"); the
    // defaults are in effect then, as for a missing file.
    std::string problem;
};

// Reads <program folder>/Resources/Config.ini.
[[nodiscard]] ProgramSettings ReadSettingsFile();
// Reads the given settings file. A "DataPath" that names nothing existing (exactly as
// written: an empty text or a trailing "/" does not count) falls back to GetAppDataFolder.
[[nodiscard]] ProgramSettings ReadSettingsFile(const std::string& settingsFilePath);

}  // namespace vx7
