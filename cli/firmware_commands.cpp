// vx7ctl firmware check, pack, update, add, list: the update program's core on the terminal.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli_context.h"
#include "commands.h"
#include "vx7/device/file_io.h"
#include "vx7/profiles/byte_stream.h"
#include "vx7/profiles/text.h"
#include "vx7/updater/firmware_image.h"
#include "vx7/updater/firmware_releases.h"
#include "vx7/updater/update_procedure.h"
#include "vx7/updater/updater_config.h"

namespace vx7::cli {

namespace {

using namespace vx7::updater;

// Each command's options; the command's callback owns them.
struct CheckOptions {
    std::string image;
    bool json = false;
};

struct PackOptions {
    std::string name;
    std::string payload;
    std::string out;
};

struct UpdateOptions {
    std::string dir;
    bool force = false;
};

struct AddOptions {
    std::string source;
};

struct ListOptions {
    bool json = false;
};

namespace fs = std::filesystem;

std::string Hex8(std::uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

// "PATH: cannot open: it is a folder." and the like.
std::string ImageFailure(const std::string& path, ImageError error, const std::string& problem)
{
    std::string text = Shown(path) + ": " + std::string(ImageErrorText(error));
    if (!problem.empty()) text += ": " + problem;
    return text + ".";
}

void CheckImage(CliContext& ctx, const std::string& path, bool json,
                const std::string* version = nullptr)
{
    auto image = std::make_unique<FirmwareImage>();
    ImageError error = ImageError::None;
    std::string problem;
    const bool accepted = LoadFirmwareImage(path, *image, error, &problem) == 1;
    // Past the header and the size check, the fields say what the file holds.
    const bool read = accepted || error == ImageError::ChecksumMismatch;
    if (json) {
        nlohmann::json j{{"accepted", accepted}};
        if (version != nullptr) j["version"] = *version;
        if (!accepted) j["reason"] = std::string(ImageErrorText(error));
        if (read) {
            j["blocks"] = image->blockCount;
            j["payloadSize"] = image->payloadSize;
            j["checksum"] = Hex8(image->checksum);
            j["expectedChecksum"] = Hex8(image->expectedChecksum);
            j["name"] = image->imageName;
        }
        std::printf("%s\n", JsonText(j).c_str());
    } else if (read) {
        if (version != nullptr) std::printf("version: %s\n", DisplayText(*version).c_str());
        std::printf("blocks: %d\n", image->blockCount);
        std::printf("checksum: %s\n", Hex8(image->checksum).c_str());
        std::printf("expected checksum: %s\n", Hex8(image->expectedChecksum).c_str());
        std::printf("name: %s\n", DisplayText(image->imageName).c_str());
    }
    if (!accepted) ctx.Fail(ImageFailure(path, error, problem));
}

// A release's folder (one holding a config.ini) or its config.ini, as `add` takes them; anything
// else is checked as an image.
std::optional<fs::path> ReleaseFolderOf(const std::string& source)
{
    std::error_code ec;
    const fs::path path = source;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status))
        return fs::exists(fs::symlink_status(path / std::string(kConfigFileName), ec))
                   ? std::optional<fs::path>(path)
                   : std::nullopt;
    if (fs::is_regular_file(status) && path.filename() == kConfigFileName)
        return path.parent_path().empty() ? fs::path(".") : path.parent_path();
    return std::nullopt;
}

// An image file alone, or a whole release checked as `add` and the update check it.
void CheckImageOrRelease(CliContext& ctx, const std::string& source, bool json)
{
    const auto folder = ReleaseFolderOf(source);
    if (!folder) {
        CheckImage(ctx, source, json);
        return;
    }
    const FirmwareRelease release = CheckRelease(*folder, false);
    if (release.state == ReleaseState::ConfigUnusable) {
        if (json)
            std::printf("%s\n", JsonText(nlohmann::json{{"accepted", false},
                                                        {"version", release.config.version},
                                                        {"reason", release.problem}})
                                    .c_str());
        ctx.Fail(Shown(release.problem));
        return;
    }
    CheckImage(ctx, release.ImagePath(), json, &release.config.version);
}

void PackImage(CliContext& ctx, const std::string& name, const std::string& payloadPath,
               const std::string& outPath)
{
    std::string bytes;
    std::string problem;
    // One byte past the largest payload, so a larger one is still called too large below.
    switch (ReadBoundedFile(payloadPath, kMaxPayloadSize + 1, bytes, problem)) {
        case BoundedRead::Ok:
            break;
        case BoundedRead::CannotOpen:
            ctx.Fail(Shown(payloadPath) + ": cannot open: " + problem + ".");
            return;
        case BoundedRead::TooLarge:
            ctx.Fail(Shown(payloadPath) +
                     " holds more than 122880 bytes; an image carries at most 122880 "
                     "(120 blocks): too large.");
            return;
    }
    const std::vector<std::uint8_t> payload(bytes.begin(), bytes.end());
    std::vector<std::uint8_t> file;
    switch (BuildFirmwareImageFile(payload, name, file)) {
        case PackError::None:
            break;
        case PackError::NameTooLong:
            ctx.UsageError("The image name holds at most 11 characters.");
            return;
        case PackError::NameNotText:
            ctx.UsageError("The image name must be UTF-8 text without zero characters.");
            return;
        case PackError::TooLarge:
            ctx.Fail(Shown(payloadPath) + " holds " + std::to_string(payload.size()) +
                     " bytes; an image carries at most 122880 (120 blocks): too large.");
            return;
    }
    // A new file renamed into place: a link standing at OUT is replaced, never written through.
    errno = 0;
    if (WriteFileReplacing(outPath, file) != 1)
        ctx.Fail(Shown(outPath) + ": cannot write" + (errno != 0 ? ": " + ErrnoText(errno) : "") +
                 ".");
}

// The window's screens and labels as lines on the terminal, the progress as a bar.
class TerminalView final : public UpdaterView {
public:
    void SetUpdateEnabled(bool) override {}
    void SetCancelEnabled(bool) override {}
    void SetCurrentVersionText(const std::string& text) override
    {
        std::lock_guard lock(mutex_);
        EndBar();
        std::printf("Current firmware version: %s\n", DisplayText(text).c_str());
        std::fflush(stdout);
    }
    void SetLatestVersionText(const std::string& text) override
    {
        std::lock_guard lock(mutex_);
        EndBar();
        // config.ini's Version, as the file has it.
        std::printf("Latest firmware version: %s\n", DisplayText(text).c_str());
        std::fflush(stdout);
    }
    void SetProgress(int value) override
    {
        std::lock_guard lock(mutex_);
        const int shown = std::clamp(value, 0, 100);
        if (!tty_) {
            std::printf("progress %d%%\n", shown);
        } else {
            constexpr int kWidth = 40;
            const int filled = shown * kWidth / 100;
            std::printf("\r[%s%s] %3d%%",
                        std::string(static_cast<std::size_t>(filled), '#').c_str(),
                        std::string(static_cast<std::size_t>(kWidth - filled), '.').c_str(), shown);
            barOpen_ = true;
        }
        std::fflush(stdout);
    }
    void ShowReadyScreen() override {}
    void ShowSuccessScreen() override
    {
        std::lock_guard lock(mutex_);
        // Shown only once the mouse runs the new firmware; its version line follows.
        EndBar();
        std::fflush(stdout);
    }
    void ShowFailureScreen() override
    {
        std::lock_guard lock(mutex_);
        EndBar();
    }
    // The window's short notices; the terminal says the same in its own fuller sentence.
    void ShowMessage(const std::string&) override {}

private:
    void EndBar()
    {
        if (barOpen_) std::printf("\n");
        barOpen_ = false;
    }

    std::mutex mutex_;
    const bool tty_ = ::isatty(STDOUT_FILENO) == 1;
    bool barOpen_ = false;
};

// No mouse, and with VX7_HID_SIMULATOR set, which socket was asked and what stands there.
std::string NoMouseSentence()
{
    const char* socket = std::getenv("VX7_HID_SIMULATOR");
    if (socket == nullptr || *socket == '\0') return "No VX7 mouse was found.";
    std::error_code ec;
    const fs::file_status status = fs::status(socket, ec);
    const std::string named = Shown(socket) + " (VX7_HID_SIMULATOR)";
    if (!fs::exists(status))
        return "No VX7 mouse was found: the emulator's socket " + named + " does not exist.";
    if (!fs::is_socket(status))
        return "No VX7 mouse was found: the emulator's socket " + named + " is not a socket.";
    return "No VX7 mouse was found on the emulator's socket " + named + ".";
}

ReleaseLocations Locations()
{
    return DefaultReleaseLocations(UpdaterFolder());
}

void RunFirmwareUpdate(CliContext& ctx, const std::string& dirOption, bool force)
{
    ReleaseSource source;
    if (dirOption.empty())
        source = Locations();
    else
        source = fs::path(dirOption);
    TerminalView view;
    FirmwareUpdater updater(ctx.Channel(), view, source);
    // Looking for the mouse takes no hold on it; only the update itself waits for another
    // program, and says so when it waited in vain.
    if (!updater.PresenceCheck()) {
        view.ShowFailureScreen();
        ctx.Fail(NoMouseSentence());
        return;
    }
    view.ShowReadyScreen();
    switch (updater.PrepareUpdate()) {
        case PrepareOutcome::Ready:
            break;
        case PrepareOutcome::NoRelease:
        case PrepareOutcome::ConfigUnusable:
        case PrepareOutcome::ImageUnusable:
            ctx.Fail(Shown(updater.Problem()));
            return;
        case PrepareOutcome::NoMouse:
        case PrepareOutcome::Stopped:
            ctx.Fail(NoMouseSentence());
            return;
    }
    // The window leaves this to the user, who sees both versions; a script would rewrite the
    // same firmware on every run.
    if (updater.Mode() == DeviceMode::Normal && !force) {
        const auto expected = ExpectedFirmwareNumber(updater.Image(), updater.Config().version);
        const std::uint16_t running = ctx.Channel().GetVersionNumber();
        if (expected && *expected == running) {
            ctx.Fail("The mouse already runs firmware " + VersionText(running) +
                     "; add --force to write it again.");
            return;
        }
    }
    std::printf("Updating %d blocks from %s mode with the release in %s.\n",
                updater.Image().blockCount,
                updater.Mode() == DeviceMode::Normal ? "normal" : "boot-loader",
                Shown(updater.ReleaseFolder().string()).c_str());
    std::fflush(stdout);
    const int result = updater.RunUpdate();
    if (result == 1) {
        std::printf("Firmware update complete.\n");
        return;
    }
    // Written, but not seen running: how to check, not a failure to redo.
    if (result == kUpdateUnconfirmed) {
        ctx.Fail(Shown(updater.Problem()));
        return;
    }
    if (ctx.Channel().MouseBusy()) {
        ctx.Fail(kMouseBusy);
        return;
    }
    if (!ctx.Channel().HoldProblem().empty()) {
        ctx.Fail(Shown(AsSentence(ctx.Channel().HoldProblem())));
        return;
    }
    ctx.Fail("The firmware update failed. Reconnect the mouse and run the update again.");
}

// A folder name from a release's version: letters, digits, '.', '-' and '_' only.
std::string ReleaseFolderName(const std::string& version)
{
    std::string name;
    for (char c : version) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        name += plain ? c : '_';
    }
    if (name.empty() || name.find_first_not_of('.') == std::string::npos) return "release";
    return name;
}

bool CopyInto(CliContext& ctx, const std::string& from, const fs::path& to, std::size_t limit)
{
    std::string bytes;
    std::string problem;
    if (ReadBoundedFile(from, limit, bytes, problem) != BoundedRead::Ok) {
        ctx.Fail("Cannot read " + Shown(from) + ": " + problem + ".");
        return false;
    }
    const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    errno = 0;
    if (WriteFileReplacing(to.string(), data) != 1) {
        ctx.Fail("Cannot write " + Shown(to.string()) +
                 (errno != 0 ? ": " + ErrnoText(errno) : std::string()) + ".");
        return false;
    }
    return true;
}

// Copies the release's config.ini, then the image that copy names, into `staging`, and checks
// the copies: the source may change after it was checked, and only what passed is kept. A
// refusal names the source's files. False (told) when a copy fails or is not a usable release.
bool CopyRelease(CliContext& ctx, const fs::path& folder, const fs::path& staging,
                 FirmwareRelease& copied)
{
    if (!CopyInto(ctx, (folder / std::string(kConfigFileName)).string(),
                  staging / std::string(kConfigFileName),
                  static_cast<std::size_t>(kMaxSettingsFileSize)))
        return false;
    // A copied config.ini that names no image is told by the check below.
    UpdaterConfig config;
    const std::size_t imageLimit = image_header::kSize + kMaxPayloadSize;
    if (ReadUpdaterConfig(staging, config) &&
        !CopyInto(ctx, ImagePath(folder, config.name), staging / config.name, imageLimit))
        return false;
    copied = CheckRelease(staging, false, folder);
    if (copied.state == ReleaseState::Usable) return true;
    ctx.Fail(Shown(copied.problem));
    return false;
}

// Checks a release (a folder with config.ini and its image, or that config.ini) and copies it
// into the user's firmware folder, one folder per version, replacing that version's.
void AddRelease(CliContext& ctx, const std::string& sourceText)
{
    std::error_code ec;
    fs::path folder = sourceText;
    const fs::file_status status = fs::status(folder, ec);
    if (fs::is_regular_file(status)) {
        if (folder.filename() != kConfigFileName) {
            ctx.UsageError(Shown(sourceText) +
                           " is not a config.ini: name the release's folder, or the config.ini "
                           "that names its image.");
            return;
        }
        folder = folder.parent_path();
        if (folder.empty()) folder = ".";
    } else if (!fs::is_directory(status)) {
        ctx.Fail("Cannot add " + Shown(sourceText) +
                 (fs::exists(status) ? ": it is neither a folder nor a config.ini."
                                     : ": no such file or folder."));
        return;
    }
    // Emulator images are taken: a user may try the suite on the emulator; the update refuses
    // them on a real mouse. What is kept is the copy, checked again once copied.
    const FirmwareRelease release = CheckRelease(folder, false);
    if (release.state != ReleaseState::Usable) {
        ctx.Fail(Shown(release.problem));
        return;
    }
    const fs::path home = UserFirmwareFolder();
    if (home.empty()) {
        ctx.Fail("Cannot find your data folder: set HOME or XDG_DATA_HOME.");
        return;
    }
    // Written beside, then put in place: a release is there whole or not at all.
    const fs::path staging = home / (".adding-" + ReleaseFolderName(release.config.version));
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    if (ec) {
        ctx.Fail("Cannot create " + Shown(staging.string()) + ": " + ErrnoText(ec.value()) + ".");
        return;
    }
    FirmwareRelease copied;
    if (!CopyRelease(ctx, folder, staging, copied)) {
        fs::remove_all(staging, ec);
        return;
    }
    const fs::path target = home / ReleaseFolderName(copied.config.version);
    const bool replaced = fs::exists(target, ec);
    fs::remove_all(target, ec);
    fs::rename(staging, target, ec);
    if (ec) {
        ctx.Fail("Cannot put the release into " + Shown(target.string()) + ": " +
                 ErrnoText(ec.value()) + ".");
        fs::remove_all(staging, ec);
        return;
    }
    std::printf("%s firmware %s in %s.\n", replaced ? "Replaced" : "Added",
                DisplayText(copied.config.version).c_str(), Shown(target.string()).c_str());
}

void ListReleases(CliContext& ctx, bool json)
{
    const ReleaseLocations locations = Locations();
    const ReleaseSearch search = FindReleases(locations, ctx.Transport().ReachesHardware());
    if (json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < search.releases.size(); ++i) {
            const FirmwareRelease& r = search.releases[i];
            nlohmann::ordered_json entry{{"folder", r.folder.string()},
                                         {"version", r.config.version},
                                         {"image", r.config.name},
                                         {"usable", r.state == ReleaseState::Usable},
                                         {"used", static_cast<int>(i) == search.chosen}};
            if (r.state != ReleaseState::Usable) entry["problem"] = r.problem;
            list.push_back(entry);
        }
        nlohmann::ordered_json j{{"releases", list},
                                 {"systemFolder", locations.own.string()},
                                 {"userFolder", locations.user.string()}};
        std::printf("%s\n", JsonText(j).c_str());
        return;
    }
    if (search.releases.empty()) {
        std::printf("%s\n", Shown(NoReleaseText(locations.user, locations.supportHost)).c_str());
        return;
    }
    // The one the update takes is marked; an unusable one says why below it.
    for (std::size_t i = 0; i < search.releases.size(); ++i) {
        const FirmwareRelease& r = search.releases[i];
        const char* mark = static_cast<int>(i) == search.chosen ? "*" : " ";
        if (r.state == ReleaseState::Usable) {
            std::printf("%s %-8s %s (%s)\n", mark, DisplayText(r.config.version).c_str(),
                        Shown(r.folder.string()).c_str(), DisplayText(r.config.name).c_str());
        } else {
            std::printf("%s %-8s %s\n    unusable: %s\n", mark,
                        r.config.version.empty() ? "-" : DisplayText(r.config.version).c_str(),
                        Shown(r.folder.string()).c_str(), Shown(r.problem).c_str());
        }
    }
}

}  // namespace

void AddFirmwareCommands(CLI::App& app, CliContext& ctx)
{
    auto* firmware = app.add_subcommand("firmware", "Check, pack and write firmware images");
    firmware->require_subcommand(1);

    auto* check = firmware->add_subcommand(
        "check", "Check an image file, or a whole release, as the update would");
    auto checkOptions = std::make_shared<CheckOptions>();
    check
        ->add_option("IMAGE", checkOptions->image,
                     "Firmware image file, or a release's folder or its config.ini")
        ->required();
    AddJsonFlag(*check, checkOptions->json);
    check->callback([&ctx, checkOptions] {
        CheckImageOrRelease(ctx, checkOptions->image, checkOptions->json);
    });

    auto* pack = firmware->add_subcommand("pack", "Make an image file from a payload");
    auto packOptions = std::make_shared<PackOptions>();
    pack->add_option("--name", packOptions->name, "Image name, at most 11 characters")->required();
    pack->add_option("PAYLOAD", packOptions->payload, "The firmware bytes")->required();
    pack->add_option("OUT", packOptions->out, "Image file to write")->required();
    pack->callback([&ctx, packOptions] {
        PackImage(ctx, packOptions->name, packOptions->payload, packOptions->out);
    });

    auto* update = firmware->add_subcommand(
        "update", "Write the newest firmware release to the mouse, as the update program does");
    auto updateOptions = std::make_shared<UpdateOptions>();
    update->add_option("--dir", updateOptions->dir,
                       "Folder of config.ini and the image (default: the newest release of "
                       "/etc/vx7 or the update program's folder, and your firmware folder)");
    update->add_flag("--force", updateOptions->force,
                     "Write the release even when the mouse already runs its version");
    update->callback([&ctx, updateOptions] {
        RunFirmwareUpdate(ctx, updateOptions->dir, updateOptions->force);
    });

    auto* add = firmware->add_subcommand(
        "add", "Check a firmware release and copy it into your firmware folder (no root needed)");
    auto addOptions = std::make_shared<AddOptions>();
    add->add_option("SOURCE", addOptions->source,
                    "The release's folder (config.ini and its image), or its config.ini")
        ->required();
    add->callback([&ctx, addOptions] { AddRelease(ctx, addOptions->source); });

    auto* list = firmware->add_subcommand(
        "list", "Show the firmware releases found, where they are, and which one an update uses");
    auto listOptions = std::make_shared<ListOptions>();
    AddJsonFlag(*list, listOptions->json);
    list->callback([&ctx, listOptions] { ListReleases(ctx, listOptions->json); });
}

}  // namespace vx7::cli
