/*
 * Builds the paths as plain text from the folder the caller passes; only GetProgramFolder asks the
 * system. The installed programs are recognised by exact comparison, so "/opt/vx7/" with a final
 * slash gets the build tree's paths.
 */
#include "vx7/base/program_folders.h"

#include <filesystem>
#include <system_error>

namespace vx7 {
namespace {

std::string Join(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    path += '/';
    path += name;
    return path;
}

}  // namespace

std::string GetProgramFolder()
{
    std::error_code ec;
    // Linux keeps this link to the running executable. With the error code a failure comes back as
    // an empty string, not as an exception.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

std::string ResourceFolder(std::string_view programFolder)
{
    return Join(programFolder, kResourcesFolderName);
}

std::string SettingsFilePath(std::string_view programFolder)
{
    // A package upgrade keeps an administrator's edits only in /etc.
    if (programFolder == kInstalledProgramFolder)
        return Join(kSystemSettingsFolder, kSettingsFileName);
    return Join(ResourceFolder(programFolder), kSettingsFileName);
}

std::string UpdaterFolder(std::string_view programFolder)
{
    return Join(programFolder, kUpdaterFolderName);
}

std::string FirmwareUpdateProgramPath(std::string_view programFolder)
{
    return Join(UpdaterFolder(programFolder), kUpdaterExecutableName);
}

std::string UpdaterSettingsFolder(std::string_view updaterFolder)
{
    // Compares with the full updater path below /opt/vx7, not with the program folder.
    if (updaterFolder == UpdaterFolder(kInstalledProgramFolder))
        return std::string(kSystemSettingsFolder);
    return std::string(updaterFolder);
}

}  // namespace vx7
