#include "vx7/updater/update_procedure.h"

#include <cstdio>
#include <optional>

#include "vx7/base/retry.h"
#include "vx7/device/mouse_commands.h"
#include "vx7/updater/boot_loader_commands.h"

namespace vx7::updater {

namespace {

using namespace std::chrono_literals;

// Every attempt count and wait of the update, in one table.
namespace timing {
constexpr RetryRule kPresenceBootLoader{3, 500ms};
constexpr RetryRule kFindBootLoader{3, 500ms};
constexpr int kAlternatingAttempts = 101;  // n = 100 down to 0: even normal, odd boot loader
constexpr Milliseconds kAlternatingWait = 1500ms;
constexpr RetryRule kFurtherEntries{5, 1500ms};
constexpr RetryRule kBootLoaderAppearing{21, 1000ms};
constexpr Milliseconds kAfterBootLoaderFound = 6000ms;
constexpr int kCheckAttempts = 5;  // CheckFirstBlock, ReadBootloaderInfo: without pauses
constexpr Milliseconds kBeforeWriteImage = 1000ms;
constexpr RetryRule kBegin{5, 150ms};
constexpr Milliseconds kAfterBegin = 500ms;
constexpr RetryRule kWriteBlock{5, 100ms};
constexpr Milliseconds kAfterBlock = 70ms;
constexpr Milliseconds kBeforeFinish = 200ms;
constexpr RetryRule kFinish{5, 100ms};
constexpr Milliseconds kMouseRestarting = 7000ms;
constexpr int kBackAttempts = 11;  // waits 800, 1600, ..., 8000 ms between them
constexpr Milliseconds kBackStep = 800ms;
// Then a minute more for a mouse slow to restart: one that is back and runs the image is done,
// however late.
constexpr int kLateBackAttempts = 30;
constexpr Milliseconds kLateBackWait = 2000ms;
}  // namespace timing

constexpr int kProgressStart = 2;

std::optional<Milliseconds> NoPause(int)
{
    return std::nullopt;
}

}  // namespace

FirmwareUpdater::FirmwareUpdater(HidChannel& channel, UpdaterView& view, ReleaseSource source)
    : channel_(channel),
      clock_(channel.GetClock()),
      view_(view),
      image_(std::make_shared<FirmwareImage>())
{
    if (auto* folder = std::get_if<std::filesystem::path>(&source))
        folder_ = std::move(*folder);
    else
        locations_ = std::get<ReleaseLocations>(std::move(source));
}

FirmwareUpdater::~FirmwareUpdater()
{
    RequestStop();
    Wait();
}

bool FirmwareUpdater::OpenMouse(std::uint16_t productId)
{
    auto handle = channel_.LockHandle();
    return channel_.OpenHidDevice(kVendorId, productId) == 1;
}

bool FirmwareUpdater::PresenceCheck()
{
    if (OpenMouse(kProductIdNormal)) return true;
    return RepeatUntilSuccess(
        clock_, timing::kPresenceBootLoader.repeats,
        [&](int) { return !Stopping() && OpenMouse(bootloaderProductId); },
        [&](int) -> std::optional<Milliseconds> {
            if (Stopping()) return std::nullopt;
            return timing::kPresenceBootLoader.wait;
        });
}

void FirmwareUpdater::Start()
{
    std::lock_guard guard(workersMutex_);
    if (preparation_.joinable() || update_.joinable()) return;
    preparation_ = std::thread([this] {
        if (!PresenceCheck()) {
            // A window that is closing has nothing left to show.
            if (!Stopping()) view_.ShowFailureScreen();
            return;
        }
        view_.ShowReadyScreen();
        (void)PrepareUpdate();
    });
}

void FirmwareUpdater::StartPreparation()
{
    std::lock_guard guard(workersMutex_);
    if (preparation_.joinable() || update_.joinable()) return;
    preparation_ = std::thread([this] { (void)PrepareUpdate(); });
}

bool FirmwareUpdater::PressUpdate()
{
    // The button is enabled only after the preparation; a second press, even one that races
    // the first before the worker disables the button, starts nothing.
    if (!prepared_.load() || Mode() == DeviceMode::None) return false;
    if (updateClaimed_.exchange(true)) return false;
    std::lock_guard guard(workersMutex_);
    update_ = std::thread([this, preparation = std::move(preparation_)]() mutable {
        // The preparation has enabled the button and is ending; let it end first.
        if (preparation.joinable()) preparation.join();
        switch (Mode()) {
            case DeviceMode::Normal:
                (void)UpdateFromNormalMode();
                break;
            case DeviceMode::BootLoader:
                (void)WriteImage();
                break;
            case DeviceMode::None:
                break;
        }
    });
    return true;
}

void FirmwareUpdater::Wait()
{
    std::thread preparation;
    std::thread update;
    {
        std::lock_guard guard(workersMutex_);
        preparation = std::move(preparation_);
        update = std::move(update_);
    }
    if (preparation.joinable()) preparation.join();
    if (update.joinable()) update.join();
}

void FirmwareUpdater::RequestStop()
{
    stop_.store(true);
}

PrepareOutcome FirmwareUpdater::PrepareUpdate()
{
    const bool hardware = channel_.Transport().ReachesHardware();
    FirmwareRelease release;
    if (locations_) {
        const ReleaseSearch search = FindReleases(*locations_, hardware);
        if (const FirmwareRelease* chosen = search.Chosen()) {
            release = *chosen;
        } else if (const FirmwareRelease* unusable = search.FirstUnusable()) {
            release = *unusable;
        } else {
            problem_ = NoReleaseText(locations_->user, locations_->supportHost);
            return OfferCloseOnly(PrepareOutcome::NoRelease);
        }
    } else {
        release = CheckRelease(folder_, hardware);
    }
    folder_ = release.folder;
    config_ = release.config;
    imageError_ = release.imageError;
    problem_ = release.problem;
    // A version the mouse cannot report is shown as the release has it, beside the reason.
    if (config_.problem == ConfigProblem::VersionNotReportable)
        view_.SetLatestVersionText(config_.version);
    if (release.state == ReleaseState::ConfigUnusable)
        return OfferCloseOnly(PrepareOutcome::ConfigUnusable);
    view_.SetLatestVersionText(config_.version);
    // A demo image on a real mouse is refused here, so the boot loader is never entered for it.
    if (release.state == ReleaseState::ImageUnusable)
        return OfferCloseOnly(PrepareOutcome::ImageUnusable);
    image_ = release.image;

    if (FindMouse() == 0) {
        view_.SetCurrentVersionText(kNoVersionText);
        return Stopping() ? PrepareOutcome::Stopped : PrepareOutcome::NoMouse;
    }
    if (Mode() == DeviceMode::Normal)
        view_.SetCurrentVersionText(VersionText(channel_.GetVersionNumber()));
    prepared_.store(true);
    view_.SetUpdateEnabled(true);
    view_.SetCancelEnabled(true);
    return PrepareOutcome::Ready;
}

PrepareOutcome FirmwareUpdater::OfferCloseOnly(PrepareOutcome outcome)
{
    // Close first: the search for the mouse below may take a while, and the user has been told
    // there is nothing to write.
    view_.SetUpdateOffered(false);
    view_.SetCancelEnabled(true);
    view_.ShowMessage(problem_);
    const bool found = FindMouse() == 1;
    view_.SetCurrentVersionText(found && Mode() == DeviceMode::Normal
                                    ? VersionText(channel_.GetVersionNumber())
                                    : std::string(kNoVersionText));
    return outcome;
}

int FirmwareUpdater::FindMouse()
{
    // Each look takes this program's lock for itself alone: the search may run for minutes, and
    // other programs go on using the mouse meanwhile.
    deviceMode_.store(DeviceMode::None);
    if (OpenMouse(kProductIdNormal)) {
        deviceMode_.store(DeviceMode::Normal);
        return 1;
    }
    {
        auto handle = channel_.LockHandle();
        channel_.CloseHidDevice();
    }
    if (RepeatUntilSuccess(clock_, timing::kFindBootLoader,
                           [&] { return OpenMouse(bootloaderProductId); })) {
        deviceMode_.store(DeviceMode::BootLoader);
        return 1;
    }
    // A mouse plugged in late, in either mode.
    const bool found = RepeatUntilSuccess(
        clock_, timing::kAlternatingAttempts,
        [&](int k) {
            if (Stopping()) return false;
            const int n = timing::kAlternatingAttempts - 1 - k;
            const bool normal = n % 2 == 0;
            if (OpenMouse(normal ? kProductIdNormal : bootloaderProductId)) {
                deviceMode_.store(normal ? DeviceMode::Normal : DeviceMode::BootLoader);
                return true;
            }
            auto handle = channel_.LockHandle();
            channel_.CloseHidDevice();
            return false;
        },
        [&](int) -> std::optional<Milliseconds> {
            if (Stopping()) return std::nullopt;
            return timing::kAlternatingWait;
        });
    return found ? 1 : 0;
}

int FirmwareUpdater::RunUpdate()
{
    if (!prepared_.load() || Mode() == DeviceMode::None) return -1;
    if (updateClaimed_.exchange(true)) return -1;
    return Mode() == DeviceMode::Normal ? UpdateFromNormalMode() : WriteImage();
}

int FirmwareUpdater::FailureEnd()
{
    channel_.CloseHidDevice();
    view_.ShowFailureScreen();
    return 0;
}

HidChannel::AccessLock FirmwareUpdater::HoldForUpdate(bool& held)
{
    auto lock = channel_.LockAccess();
    held = lock.Held();
    if (!held) {
        (void)FailureEnd();
        // A lock that cannot be used is said as it is: waiting would never end it.
        const std::string& problem = channel_.HoldProblem();
        view_.ShowMessage(problem.empty() ? std::string(kMouseBusy) : AsSentence(problem));
    }
    return lock;
}

int FirmwareUpdater::UpdateFromNormalMode()
{
    // Both buttons go first: the hold may have to wait for another program.
    view_.SetUpdateEnabled(false);
    view_.SetCancelEnabled(false);
    bool written = false;
    {
        // Held from the boot-loader entry to the finish, through the mouse's restart: no other
        // program writes into the update.
        bool held = false;
        auto lock = HoldForUpdate(held);
        if (!held) return 0;
        written = ReachBootLoader();
        if (written) {
            view_.SetUpdateEnabled(false);
            view_.SetCancelEnabled(false);
            written = WriteBlocks();
        }
    }
    // The mouse is let go before any final screen: nothing more is written to it.
    if (!written) return FailureEnd();
    return ConfirmNewFirmware();
}

int FirmwareUpdater::WriteImage()
{
    view_.SetUpdateEnabled(false);
    view_.SetCancelEnabled(false);
    bool written = false;
    {
        bool held = false;
        auto lock = HoldForUpdate(held);
        if (!held) return 0;
        written = WriteBlocks();
    }
    if (!written) return FailureEnd();
    return ConfirmNewFirmware();
}

bool FirmwareUpdater::ReachBootLoader()
{
    if (EnterBootloader(channel_) != kCommandOk &&
        !RepeatUntilSuccess(clock_, timing::kFurtherEntries,
                            [&] { return EnterBootloader(channel_) == kCommandOk; }))
        return false;

    channel_.CloseHidDevice();
    if (!RepeatUntilSuccess(clock_, timing::kBootLoaderAppearing, [&] {
            return channel_.OpenHidDevice(kVendorId, bootloaderProductId) == 1;
        }))
        return false;
    clock_.Sleep(timing::kAfterBootLoaderFound);

    const ImageBlock& first = image_->blocks[0];
    if (!RepeatUntilSuccess(
            clock_, timing::kCheckAttempts,
            [&](int) { return CheckFirstBlock(channel_, first) == kResultDone; }, NoPause))
        return false;

    BootloaderInfo info{};
    if (!RepeatUntilSuccess(
            clock_, timing::kCheckAttempts,
            [&](int) { return ReadBootloaderInfo(channel_, info) == kResultDone; }, NoPause))
        return false;
    if (InfoVendorId(info) != kVendorId || InfoProductId(info) != bootloaderProductId) return false;

    clock_.Sleep(timing::kBeforeWriteImage);
    return true;
}

bool FirmwareUpdater::WriteBlocks()
{
    const FirmwareImage& image = *image_;

    if (!RepeatUntilSuccess(clock_, timing::kBegin, [&] {
            return BeginUpdate(channel_, image.blockCount, image.checksum) == kResultDone;
        }))
        return false;
    view_.SetProgress(kProgressStart);
    clock_.Sleep(timing::kAfterBegin);

    for (std::int32_t j = 0; j < image.blockCount; ++j) {
        const ImageBlock& block = image.blocks[static_cast<std::size_t>(j)];
        const std::uint8_t deviceBlock = DeviceBlockNumber(j);
        if (!RepeatUntilSuccess(clock_, timing::kWriteBlock, [&] {
                return WriteBlock(channel_, block, deviceBlock) == kResultDone;
            }))
            return false;
        // Its only effect is the rewrites; the update goes on whatever it says.
        (void)VerifyBlock(channel_, block, deviceBlock);
        view_.SetProgress(kProgressStart + (100 * j) / image.blockCount);
        clock_.Sleep(timing::kAfterBlock);
    }

    clock_.Sleep(timing::kBeforeFinish);
    if (!RepeatUntilSuccess(clock_, timing::kFinish,
                            [&] { return FinishUpdate(channel_) == kResultDone; }))
        return false;
    channel_.CloseHidDevice();
    return true;
}

int FirmwareUpdater::ConfirmNewFirmware()
{
    // Written and finished. Only a mouse back in normal mode that reports the image's version
    // runs the new firmware; one back with another version is a failed update, however good the
    // write looked.
    clock_.Sleep(timing::kMouseRestarting);
    // A window that closes need not wait for the mouse.
    const auto look = [&](int) {
        return !Stopping() && channel_.OpenHidDevice(kVendorId, kProductIdNormal) == 1;
    };
    bool back = RepeatUntilSuccess(clock_, timing::kBackAttempts, look,
                                   [&](int k) -> std::optional<Milliseconds> {
                                       if (k + 1 >= timing::kBackAttempts || Stopping())
                                           return std::nullopt;
                                       return timing::kBackStep * (k + 1);
                                   });
    if (!back && !Stopping()) {
        clock_.Sleep(timing::kLateBackWait);
        back = RepeatUntilSuccess(clock_, timing::kLateBackAttempts, look,
                                  [&](int k) -> std::optional<Milliseconds> {
                                      if (k + 1 >= timing::kLateBackAttempts || Stopping())
                                          return std::nullopt;
                                      return timing::kLateBackWait;
                                  });
    }
    const std::uint16_t version = back ? channel_.GetVersionNumber() : 0;
    channel_.CloseHidDevice();
    const auto expected = ExpectedFirmwareNumber(*image_, config_.version);
    if (!back) {
        // The window is going away; nothing to show.
        if (Stopping()) return 0;
        // Not a failure: the firmware went in and was finished; only its start is unseen.
        problem_ = NotBackText(expected);
        view_.SetUpdateOffered(false);
        view_.SetCancelEnabled(true);
        view_.ShowUnconfirmed(problem_);
        return kUpdateUnconfirmed;
    }
    if (!expected || *expected != version) return FailureEnd();

    view_.SetUpdateEnabled(true);
    view_.SetCancelEnabled(true);
    view_.ShowSuccessScreen();
    view_.SetCurrentVersionText(VersionText(version));
    return 1;
}

std::string NotBackText(std::optional<std::uint16_t> expected)
{
    std::string text =
        "The firmware was written, but the mouse did not come back in time to show that it runs "
        "it: reconnect the mouse and check with \"vx7ctl info\" that it reports ";
    text += expected ? LabelledVersionText(*expected) : std::string("the new version");
    return text + ".";
}

std::optional<std::uint16_t> ExpectedFirmwareNumber(const FirmwareImage& image,
                                                    std::string_view versionText)
{
    // The image's own word first: the number it carries where it describes itself.
    if (IsEmulatorImage(image) && image.payloadSize >= firmware_descriptor::kSize) {
        const ImageBlock& first = image.blocks[0];
        return VersionNumberToFirmwareNumber(
            static_cast<std::uint16_t>(first[firmware_descriptor::kVersionOffset] |
                                       first[firmware_descriptor::kVersionOffset + 1] << 8));
    }
    // Else config.ini's text, as the mouse would report it: "V1.10" and "1.10" give 110.
    return ReportableFirmwareNumber(versionText);
}

}  // namespace vx7::updater
