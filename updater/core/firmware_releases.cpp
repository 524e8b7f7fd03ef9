/*
 * Finds the firmware releases installed on this computer, checks each one and picks the one to
 * offer. A release is a folder with a settings file that names an image; CheckRelease reads both
 * and either marks the release usable or records a sentence saying why not. FindReleases gathers
 * candidate folders from the updater's own place and the user's, runs that check on each and
 * chooses the highest firmware number. Unusable releases stay in the result so that their problems
 * can be shown.
 */
#include "vx7/updater/firmware_releases.h"

#include <algorithm>
#include <system_error>

#include "vx7/base/program_folders.h"
#include "vx7/profiles/program_paths.h"
#include "vx7/updater/update_procedure.h"

namespace vx7::updater {

namespace fs = std::filesystem;

namespace {

// A user's folder may hold many; looking through more than this is not worth the wait.
constexpr std::size_t kMostReleaseFolders = 64;

// Gives a clause without a capital or full stop, because CheckRelease places it between "cannot be
// used: " and a closing full stop.
std::string ConfigReason(const UpdaterConfig& config)
{
    switch (config.problem) {
        case ConfigProblem::None:
            return {};
        case ConfigProblem::MissingFile:
            return "it does not exist";
        case ConfigProblem::UnreadableFile:
            // The detail has to read on from "it": "is locked" would become "it is locked".
            return config.detail.empty() ? "it cannot be read" : "it " + config.detail;
        case ConfigProblem::MissingVersion:
            return "it has no Version in its [VX7] section";
        case ConfigProblem::MissingName:
            return "it has no Name in its [VX7] section";
        case ConfigProblem::VersionNotInName:
            return "its Name does not carry its Version after the first character";
        case ConfigProblem::NameNotAFileName:
            return "its Name is not the name of a file in its own folder";
        case ConfigProblem::VersionNotReportable:
            return "its Version \"" + config.version +
                   "\" is not a version number the mouse can report, such as 1.10 or V1.10";
    }
    return "it cannot be used";
}

// Unlike ConfigReason, this gives complete sentences. The reason text matters just for a file that
// cannot be opened, and the size just for telling an empty file from a short one.
std::string ImageSentence(const std::string& path, ImageError error, const std::string& why,
                          std::uintmax_t size)
{
    switch (error) {
        case ImageError::None:
            return {};
        case ImageError::CannotOpen:
            return std::string(kUnableOpenFirmwareFile) + " " + path + ": " +
                   (why.empty() ? "it cannot be read" : why) + ".";
        case ImageError::ShorterThanHeader:
            return "The firmware file " + path + " cannot be used: " +
                   (size == 0 ? "it is empty." : "it is shorter than its 40-byte header.");
        case ImageError::TooLarge:
            return "The firmware file " + path + " cannot be used: it holds more than 120 blocks.";
        case ImageError::ShortRead:
            return "The firmware file " + path + " cannot be used: it is truncated.";
        case ImageError::ChecksumMismatch:
            return "The firmware file " + path +
                   " cannot be used: its checksum does not match its contents, so it is damaged "
                   "or incomplete.";
        case ImageError::EmulatorImage:
            return "The firmware file " + path +
                   " is made for the VX7 emulator and cannot be written to a real mouse.";
    }
    return "The firmware file " + path + " cannot be used.";
}

bool HasConfigFile(const fs::path& folder)
{
    std::error_code ec;
    // Looks at the entry itself without following a link, so a dangling link counts as present.
    // Its folder is then checked and reported instead of being passed over in silence.
    return fs::exists(fs::symlink_status(folder / std::string(kConfigFileName), ec));
}

// The installed config.ini is a commented template naming no release.
bool NamesNoRelease(const FirmwareRelease& release)
{
    // A file that gives a Name but lacks a Version is not a bare template, so it stays in the list
    // as unusable.
    return release.config.problem == ConfigProblem::MissingVersion && release.config.name.empty();
}

}  // namespace

std::string FirmwareRelease::ImagePath() const
{
    // The qualifier is needed: inside this member, a plain ImagePath would find the member itself
    // and not the free function.
    return updater::ImagePath(folder, config.name);
}

// An empty path means there is no application data folder. FindReleases and NoReleaseText both
// test for it.
fs::path UserFirmwareFolder()
{
    const std::string data = GetAppDataFolder();
    if (data.empty()) return {};
    return fs::path(data) / "vx7" / "firmware";
}

// With an empty updater folder, the own location and the support host keep their initial values
// and just the user's folder is filled in.
ReleaseLocations DefaultReleaseLocations(const fs::path& updaterFolder)
{
    ReleaseLocations locations;
    if (!updaterFolder.empty()) locations.own = UpdaterSettingsFolder(updaterFolder.native());
    locations.user = UserFirmwareFolder();
    // These settings are read from the folder above the updater's, not from the updater's own.
    if (!updaterFolder.empty())
        locations.supportHost =
            ReadSettingsFile(SettingsFilePath(updaterFolder.parent_path().native())).supportHost;
    return locations;
}

// Files are read from folder, while shownFolder appears in messages alone, for when the files
// being checked lie somewhere other than the place the user knows. The checks run from settings to
// version to image, and the first failure ends them. The image and firmware number are set just
// for a usable release.
FirmwareRelease CheckRelease(const fs::path& folder, bool reachesHardware,
                             const fs::path& shownFolder)
{
    FirmwareRelease release;
    release.folder = folder;
    const fs::path& shown = shownFolder.empty() ? folder : shownFolder;
    const std::string configPath = (shown / std::string(kConfigFileName)).string();
    if (!ReadUpdaterConfig(folder, release.config)) {
        release.state = ReleaseState::ConfigUnusable;
        release.problem = "The firmware settings file " + configPath +
                          " cannot be used: " + ConfigReason(release.config) + ".";
        return release;
    }
    // Only a version the mouse reports can be checked on the mouse once written: any other
    // text would leave "complete" unchecked.
    if (!ReportableFirmwareNumber(release.config.version)) {
        // Must be set before ConfigReason is called, which picks its text from this field.
        release.config.problem = ConfigProblem::VersionNotReportable;
        release.state = ReleaseState::ConfigUnusable;
        release.problem = "The firmware settings file " + configPath +
                          " cannot be used: " + ConfigReason(release.config) + ".";
        return release;
    }
    const std::string path = release.ImagePath();
    const std::string shownPath = ImagePath(shown, release.config.name);
    // Held by shared pointer, so the large block buffer lives on the heap and is not copied along
    // with the release.
    auto image = std::make_shared<FirmwareImage>();
    std::string why;
    if (LoadFirmwareImage(path, *image, release.imageError, &why) != 1) {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(path, ec);
        release.state = ReleaseState::ImageUnusable;
        // If the size cannot be read, 1 is passed in its place so that the file is not described
        // as empty.
        release.problem = ImageSentence(shownPath, release.imageError, why, ec ? 1 : size);
        return release;
    }
    // A demo image never reaches a real mouse; refused before the boot loader is entered.
    if (reachesHardware && IsEmulatorImage(*image)) {
        release.state = ReleaseState::ImageUnusable;
        release.imageError = ImageError::EmulatorImage;
        release.problem = ImageSentence(shownPath, release.imageError, {}, 0);
        return release;
    }
    release.state = ReleaseState::Usable;
    release.firmwareNumber = ExpectedFirmwareNumber(*image, release.config.version);
    release.image = std::move(image);
    return release;
}

// The pointer refers into releases and is valid only while that vector is unchanged. Null means
// that no release is unusable, which is also the answer for an empty search.
const FirmwareRelease* ReleaseSearch::FirstUnusable() const
{
    for (const FirmwareRelease& r : releases)
        if (r.state != ReleaseState::Usable) return &r;
    return nullptr;
}

// The result keeps the order of the search: own folder, the user's folder itself, then its
// subfolders by path. That order settles ties between equal firmware numbers.
ReleaseSearch FindReleases(const ReleaseLocations& locations, bool reachesHardware)
{
    std::vector<fs::path> folders;
    if (!locations.own.empty()) folders.push_back(locations.own);
    if (!locations.user.empty()) {
        folders.push_back(locations.user);
        std::vector<fs::path> inside;
        std::error_code ec;
        // The error-code forms do not throw on file system errors. A user folder that is missing
        // or unreadable simply adds no subfolders.
        for (fs::directory_iterator it(locations.user, ec), end; !ec && it != end;
             it.increment(ec)) {
            // Kept apart from ec so that one entry whose type cannot be read is skipped without
            // ending the whole loop.
            std::error_code typeError;
            if (it->is_directory(typeError)) inside.push_back(it->path());
            if (inside.size() >= kMostReleaseFolders) break;
        }
        // Directory order is unspecified; sorting makes the choice between equal releases
        // repeatable. The limit above applies before this, so in a fuller folder it is the
        // directory's order that decides which subfolders are looked at.
        std::sort(inside.begin(), inside.end());
        folders.insert(folders.end(), inside.begin(), inside.end());
    }

    ReleaseSearch search;
    for (const fs::path& folder : folders) {
        if (!HasConfigFile(folder)) continue;
        FirmwareRelease release = CheckRelease(folder, reachesHardware);
        if (NamesNoRelease(release)) continue;
        search.releases.push_back(std::move(release));
    }
    for (std::size_t i = 0; i < search.releases.size(); ++i) {
        const FirmwareRelease& r = search.releases[i];
        if (r.state != ReleaseState::Usable) continue;
        // A negative index means nothing is chosen yet, and the first usable release is taken even
        // without a number.
        if (search.chosen < 0) {
            search.chosen = static_cast<int>(i);
            continue;
        }
        // A release that does not say its number never replaces one that does.
        const auto& best = search.releases[static_cast<std::size_t>(search.chosen)].firmwareNumber;
        // The comparison is strict, so the earlier of two equals stays. For numbers none, 110, 120
        // and 120, the choice moves from index 0 to 1 to 2 and remains there.
        if (r.firmwareNumber && (!best || *r.firmwareNumber > *best))
            search.chosen = static_cast<int>(i);
    }
    return search;
}

std::string NoReleaseText(const fs::path& userFolder, std::string_view supportHost)
{
    std::string text = "No firmware release is installed: download one from https://" +
                       std::string(supportHost) +
                       "/downloads and add it with \"vx7ctl firmware add FOLDER\"";
    // The sentence is left open until the return, so this clause can be joined on when the user's
    // folder is known.
    if (!userFolder.empty()) text += ", which copies it into " + userFolder.string();
    return text + ".";
}

}  // namespace vx7::updater
