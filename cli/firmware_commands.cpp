// vx7ctl firmware check, pack, update: the update program's core on the terminal.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "cli_context.h"
#include "commands.h"
#include "vx7/device/file_io.h"
#include "vx7/profiles/byte_stream.h"
#include "vx7/profiles/text.h"
#include "vx7/updater/firmware_image.h"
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
};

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

void CheckImage(CliContext& ctx, const std::string& path, bool json)
{
    auto image = std::make_unique<FirmwareImage>();
    ImageError error = ImageError::None;
    std::string problem;
    const bool accepted = LoadFirmwareImage(path, *image, error, &problem) == 1;
    // Past the header and the size check, the fields say what the file holds.
    const bool read = accepted || error == ImageError::ChecksumMismatch;
    if (json) {
        nlohmann::json j{{"accepted", accepted}};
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
        std::printf("blocks: %d\n", image->blockCount);
        std::printf("checksum: %s\n", Hex8(image->checksum).c_str());
        std::printf("expected checksum: %s\n", Hex8(image->expectedChecksum).c_str());
        std::printf("name: %s\n", DisplayText(image->imageName).c_str());
    }
    if (!accepted) ctx.Fail(ImageFailure(path, error, problem));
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

void RunFirmwareUpdate(CliContext& ctx, const std::string& dirOption)
{
    const std::filesystem::path dir =
        dirOption.empty() ? UpdaterFolder() : std::filesystem::path(dirOption);
    if (dir.empty()) {
        ctx.Fail("Cannot find the program's own folder; name the update folder with --dir.");
        return;
    }
    TerminalView view;
    FirmwareUpdater updater(ctx.Channel(), view, dir);
    const char* noMouse = "No VX7 mouse was found.";
    // Looking for the mouse takes no hold on it; only the update itself waits for another
    // program, and says so when it waited in vain.
    if (!updater.PresenceCheck()) {
        view.ShowFailureScreen();
        ctx.Fail(noMouse);
        return;
    }
    view.ShowReadyScreen();
    switch (updater.PrepareUpdate()) {
        case PrepareOutcome::Ready:
            break;
        case PrepareOutcome::ConfigUnusable:
            ctx.Fail(Shown(dir.string()) + ": " + Shown(ConfigProblemText(updater.Config())) + ".");
            return;
        case PrepareOutcome::ImageUnusable: {
            // Read once more for the reason the window's notice leaves out.
            const std::string path = ImagePath(dir, updater.Config().name);
            auto image = std::make_unique<FirmwareImage>();
            ImageError error = ImageError::None;
            std::string problem;
            (void)LoadFirmwareImage(path, *image, error, &problem);
            ctx.Fail(ImageFailure(path, updater.LastImageError(), problem));
            return;
        }
        case PrepareOutcome::NoMouse:
        case PrepareOutcome::Stopped:
            ctx.Fail(noMouse);
            return;
    }
    std::printf("Updating %d blocks from %s mode.\n", updater.Image().blockCount,
                updater.Mode() == DeviceMode::Normal ? "normal" : "boot-loader");
    std::fflush(stdout);
    if (updater.RunUpdate() == 1) {
        std::printf("Firmware update complete.\n");
        return;
    }
    if (ctx.Channel().MouseBusy()) {
        ctx.Fail(kMouseBusy);
        return;
    }
    ctx.Fail("The firmware update failed. Reconnect the mouse and run the update again.");
}

}  // namespace

void AddFirmwareCommands(CLI::App& app, CliContext& ctx)
{
    auto* firmware = app.add_subcommand("firmware", "Check, pack and write firmware images");
    firmware->require_subcommand(1);

    auto* check = firmware->add_subcommand("check", "Check an image file as the update would");
    auto checkOptions = std::make_shared<CheckOptions>();
    check->add_option("IMAGE", checkOptions->image, "Firmware image file")->required();
    AddJsonFlag(*check, checkOptions->json);
    check->callback(
        [&ctx, checkOptions] { CheckImage(ctx, checkOptions->image, checkOptions->json); });

    auto* pack = firmware->add_subcommand("pack", "Make an image file from a payload");
    auto packOptions = std::make_shared<PackOptions>();
    pack->add_option("--name", packOptions->name, "Image name, at most 11 characters")->required();
    pack->add_option("PAYLOAD", packOptions->payload, "The firmware bytes")->required();
    pack->add_option("OUT", packOptions->out, "Image file to write")->required();
    pack->callback([&ctx, packOptions] {
        PackImage(ctx, packOptions->name, packOptions->payload, packOptions->out);
    });

    auto* update = firmware->add_subcommand(
        "update", "Write the image named by config.ini to the mouse, as the update program does");
    auto updateOptions = std::make_shared<UpdateOptions>();
    update->add_option("--dir", updateOptions->dir,
                       "Folder of config.ini and the image (default: the update program's folder)");
    update->callback([&ctx, updateOptions] { RunFirmwareUpdate(ctx, updateOptions->dir); });
}

}  // namespace vx7::cli
