#pragma once
// The firmware update from the first look for the mouse to the success or failure screen. The
// procedure drives a small view that each front end implements (the window, vx7ctl), and every
// wait goes through the channel's clock.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include "vx7/base/version_text.h"
#include "vx7/device/hid_channel.h"
#include "vx7/updater/firmware_image.h"
#include "vx7/updater/firmware_releases.h"
#include "vx7/updater/updater_config.h"

namespace vx7::updater {

// What the procedure shows. Called from the procedure's worker thread: a window posts each
// call to its own thread.
class UpdaterView {
public:
    virtual ~UpdaterView() = default;
    virtual void SetUpdateEnabled(bool enabled) = 0;
    virtual void SetCancelEnabled(bool enabled) = 0;
    virtual void SetCurrentVersionText(const std::string& text) = 0;
    virtual void SetLatestVersionText(const std::string& text) = 0;
    // 0..100 while blocks are written; the last block of an image of 100 blocks or more
    // reports 101.
    virtual void SetProgress(int value) = 0;
    virtual void ShowReadyScreen() = 0;
    virtual void ShowSuccessScreen() = 0;
    virtual void ShowFailureScreen() = 0;
    // A message box with an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    // Whether Update is there at all: with no usable release only Close is offered.
    virtual void SetUpdateOffered(bool /*offered*/) {}
    // The firmware was written and finished, but the mouse did not come back in time to show
    // its version: neither success nor failure, and how to check it.
    virtual void ShowUnconfirmed(const std::string& text) { ShowMessage(text); }
};

enum class DeviceMode : int { None = 0, Normal = 1, BootLoader = 2 };

enum class PrepareOutcome {
    Ready,      // Update and Cancel enabled
    NoRelease,  // none found anywhere: told where to put one
    ConfigUnusable,
    ImageUnusable,
    NoMouse,
    Stopped,  // RequestStop during the search
};

inline constexpr const char* kUnableOpenFirmwareFile = "Unable open firmware file";
// Update pressed while another program kept the mouse past the wait: the failure screen alone
// would send the user to reconnect a mouse that is fine.
inline constexpr const char* kMouseBusy = "The mouse is busy with another program.";

// What an update returns when the firmware was written and finished but the mouse did not come
// back within the wait (about two minutes) to show its version.
inline constexpr int kUpdateUnconfirmed = 2;
// That sentence, with how to check: "... check with "vx7ctl info" that it reports V1.10."
[[nodiscard]] std::string NotBackText(std::optional<std::uint16_t> expectedFirmwareNumber);

// The firmware number (110 for 1.10) a mouse reports once it runs `image`: the number the image
// carries where it describes itself, else config.ini's version text as the mouse reports it
// ("V1.10", "1.10"; see ReportableFirmwareNumber); nullopt when neither says. The release check
// refuses a release whose text says nothing, so an update always has a number to check.
[[nodiscard]] std::optional<std::uint16_t> ExpectedFirmwareNumber(const FirmwareImage& image,
                                                                  std::string_view versionText);

// Where the update takes its release from: one folder as named (its config.ini and the image),
// or the newest usable release of the locations.
using ReleaseSource = std::variant<std::filesystem::path, ReleaseLocations>;

class FirmwareUpdater {
public:
    FirmwareUpdater(HidChannel& channel, UpdaterView& view, ReleaseSource source);
    // Stops a running search and waits for the workers: none outlives its view.
    ~FirmwareUpdater();
    FirmwareUpdater(const FirmwareUpdater&) = delete;
    FirmwareUpdater& operator=(const FirmwareUpdater&) = delete;

    // The first look for the mouse: normal mode, else up to three looks for the boot loader
    // 500 ms apart. True when the mouse is there. Like the whole search it only opens the
    // mouse and sends nothing, so it never takes or waits for the hold on the mouse: other
    // programs use the mouse freely until Update is pressed.
    [[nodiscard]] bool PresenceCheck();
    // What the window starts as it opens, on the preparation's worker: the presence check, then
    // the ready screen and PrepareUpdate, or the failure screen. Returns at once.
    void Start();

    // The workers. StartPreparation runs PrepareUpdate on a thread; PressUpdate starts the
    // update worker chosen by the device mode, once per run: a second press, a press before
    // the preparation is done or with no mouse starts nothing and returns false.
    void StartPreparation();
    bool PressUpdate();
    // Waits for the workers (the command line, tests).
    void Wait();
    // Makes the presence check and the mouse search end at their next attempt, and the wait for
    // the mouse's return after a finished write; writing blocks runs to its end.
    void RequestStop();

    // The same steps, run on the calling thread.
    PrepareOutcome PrepareUpdate();
    // 1 with DeviceMode 1 or 2, or 0 and DeviceMode 0.
    [[nodiscard]] int FindMouse();
    // What Update does on the calling thread: 1 after the success screen, 0 after the failure
    // screen, kUpdateUnconfirmed when the mouse did not come back in time (Problem() says how
    // to check), -1 when there is nothing to update (no mouse, or already updated this run).
    int RunUpdate();
    [[nodiscard]] int UpdateFromNormalMode();
    [[nodiscard]] int WriteImage();

    [[nodiscard]] DeviceMode Mode() const { return deviceMode_.load(); }
    [[nodiscard]] const FirmwareImage& Image() const { return *image_; }
    [[nodiscard]] const UpdaterConfig& Config() const { return config_; }
    [[nodiscard]] ImageError LastImageError() const { return imageError_; }
    // The folder of the release in use (or the one found unusable).
    [[nodiscard]] const std::filesystem::path& ReleaseFolder() const { return folder_; }
    // Why nothing can be written, in one sentence naming the file; empty when ready.
    [[nodiscard]] const std::string& Problem() const { return problem_; }

private:
    int FailureEnd();
    // No usable release: the reason, Close alone, and the mouse's version.
    PrepareOutcome OfferCloseOnly(PrepareOutcome outcome);
    // One look for the mouse in the mode of `productId`, under this program's lock alone.
    bool OpenMouse(std::uint16_t productId);
    // The hold on the mouse from the restart into the boot loader (or the first boot-loader
    // command) to the finish, across the mouse's restarts; false, with the reason shown, when
    // another program keeps it past the wait.
    HidChannel::AccessLock HoldForUpdate(bool& held);
    // The steps under that hold; false at the first failed one.
    bool ReachBootLoader();
    bool WriteBlocks();
    // After the finish, with the mouse let go: the success screen only for a mouse back in
    // normal mode with the image's version, the failure screen for one back with another, and
    // the unconfirmed notice for one not back within the wait.
    int ConfirmNewFirmware();
    bool Stopping() const { return stop_.load(); }

    HidChannel& channel_;
    Clock& clock_;
    UpdaterView& view_;
    std::filesystem::path folder_;
    std::optional<ReleaseLocations> locations_;
    std::shared_ptr<const FirmwareImage> image_;
    std::string problem_;
    UpdaterConfig config_;
    ImageError imageError_ = ImageError::None;
    std::atomic<DeviceMode> deviceMode_{DeviceMode::None};
    std::atomic<bool> prepared_{false};
    std::atomic<bool> updateClaimed_{false};
    std::atomic<bool> stop_{false};
    std::mutex workersMutex_;  // guards the two thread objects
    std::thread preparation_;
    std::thread update_;
};

}  // namespace vx7::updater
