#pragma once
// Firmware releases: a folder holding a config.ini and the image it names. The update program
// and vx7ctl look in the program's own release folder (/etc/vx7 when installed, the update
// folder of a build tree) and in the user's firmware folder ($XDG_DATA_HOME/vx7/firmware, the
// folder itself and each folder in it), and take the newest usable release, so a user adds one
// without root.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vx7/profiles/program_paths.h"
#include "vx7/updater/firmware_image.h"
#include "vx7/updater/updater_config.h"

namespace vx7::updater {

enum class ReleaseState {
    Usable,
    ConfigUnusable,  // config.ini missing (where a release was named), unreadable or incomplete
    ImageUnusable,   // the image it names cannot be opened, is damaged, or is refused
};

struct FirmwareRelease {
    std::filesystem::path folder;
    UpdaterConfig config;
    ReleaseState state = ReleaseState::ConfigUnusable;
    ImageError imageError = ImageError::None;
    // For an unusable release: one sentence naming the file and the reason.
    std::string problem;
    // The firmware number the mouse reports once it runs the image (110 for 1.10), when the
    // release says it.
    std::optional<std::uint16_t> firmwareNumber;
    // Loaded and checked for a usable release, else null.
    std::shared_ptr<const FirmwareImage> image;

    [[nodiscard]] std::string ImagePath() const;
};

// Where releases are looked for.
struct ReleaseLocations {
    std::filesystem::path own;   // the program's release folder
    std::filesystem::path user;  // the user's firmware folder; empty: none
    std::string supportHost = std::string(kDefaultSupportHost);  // where releases are downloaded
};

// $XDG_DATA_HOME/vx7/firmware (default ~/.local/share/vx7/firmware); empty without a home.
[[nodiscard]] std::filesystem::path UserFirmwareFolder();
// The release folder of the update program in `updaterFolder` (/etc/vx7 for the installed one,
// the folder itself in a build tree), the user's folder, and the support site of the suite's
// settings file.
[[nodiscard]] ReleaseLocations DefaultReleaseLocations(const std::filesystem::path& updaterFolder);

// Checks the release in `folder` as the update does: its config.ini (a regular text file of
// bounded size with a usable Version and Name) and the image it names (loads and passes its
// checksum; an emulator image is refused when `reachesHardware`). A copy checked before it is
// kept gives its source as `shownFolder`: the folder its problem sentence names.
[[nodiscard]] FirmwareRelease CheckRelease(const std::filesystem::path& folder,
                                           bool reachesHardware,
                                           const std::filesystem::path& shownFolder = {});

struct ReleaseSearch {
    // Every release found, in the order looked at: the program's own folder, then the user's
    // folder and the folders in it by name. A folder without config.ini, or whose config.ini
    // names nothing at all (the installed, commented template), holds no release.
    std::vector<FirmwareRelease> releases;
    // The newest usable one (highest firmware number; the first looked at among equals), or -1.
    int chosen = -1;

    [[nodiscard]] const FirmwareRelease* Chosen() const
    {
        return chosen < 0 ? nullptr : &releases[static_cast<std::size_t>(chosen)];
    }
    // The first unusable release, told when none is usable; null when none was found at all.
    [[nodiscard]] const FirmwareRelease* FirstUnusable() const;
};

[[nodiscard]] ReleaseSearch FindReleases(const ReleaseLocations& locations, bool reachesHardware);

// The one sentence shown when no release is found anywhere: where to put one and where to get it.
[[nodiscard]] std::string NoReleaseText(const std::filesystem::path& userFolder,
                                        std::string_view supportHost);

}  // namespace vx7::updater
