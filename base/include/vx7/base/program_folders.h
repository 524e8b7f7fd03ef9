#pragma once
// The install layout, built in one place: <program folder>/Resources holds the read-only
// resources and Config.ini, <program folder>/VX7 Firmware Update Tool the update program, its
// config.ini and the image. The installed programs (in /opt/vx7) read their settings files from
// /etc/vx7, where the package keeps them as files an administrator edits; a build tree keeps
// them beside the programs.

#include <string>
#include <string_view>

namespace vx7 {

inline constexpr std::string_view kResourcesFolderName = "Resources";
inline constexpr std::string_view kSettingsFileName = "Config.ini";
inline constexpr std::string_view kUpdaterFolderName = "VX7 Firmware Update Tool";
inline constexpr std::string_view kUpdaterExecutableName = "vx7-firmware-update";
inline constexpr std::string_view kInstalledProgramFolder = "/opt/vx7";
inline constexpr std::string_view kSystemSettingsFolder = "/etc/vx7";

// The running executable's folder, symbolic links resolved; empty if it cannot be found.
[[nodiscard]] std::string GetProgramFolder();

[[nodiscard]] std::string ResourceFolder(std::string_view programFolder);
// /etc/vx7/Config.ini for the installed programs, else <program folder>/Resources/Config.ini.
[[nodiscard]] std::string SettingsFilePath(std::string_view programFolder);
[[nodiscard]] std::string UpdaterFolder(std::string_view programFolder);
[[nodiscard]] std::string FirmwareUpdateProgramPath(std::string_view programFolder);
// Where the update program's config.ini lies: /etc/vx7 for the installed update program, else
// its own folder.
[[nodiscard]] std::string UpdaterSettingsFolder(std::string_view updaterFolder);

}  // namespace vx7
