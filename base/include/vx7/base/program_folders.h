#pragma once
// The install layout, built in one place: <program folder>/Resources holds the read-only
// resources and Config.ini, <program folder>/VX7 Firmware Update Tool the update program, its
// config.ini and the image.

#include <string>
#include <string_view>

namespace vx7 {

inline constexpr std::string_view kResourcesFolderName = "Resources";
inline constexpr std::string_view kSettingsFileName = "Config.ini";
inline constexpr std::string_view kUpdaterFolderName = "VX7 Firmware Update Tool";
inline constexpr std::string_view kUpdaterExecutableName = "vx7-firmware-update";

// The running executable's folder, symbolic links resolved; empty if it cannot be found.
[[nodiscard]] std::string GetProgramFolder();

[[nodiscard]] std::string ResourceFolder(std::string_view programFolder);
[[nodiscard]] std::string SettingsFilePath(std::string_view programFolder);
[[nodiscard]] std::string UpdaterFolder(std::string_view programFolder);
[[nodiscard]] std::string FirmwareUpdateProgramPath(std::string_view programFolder);

}  // namespace vx7
