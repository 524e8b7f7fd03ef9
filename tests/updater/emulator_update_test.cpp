// The update in real time against the real emulator process, through the socket transport:
// the happy path through vx7ctl, each fault the emulator can play, and recovery from an
// interrupted update. The emulator restarts in 300 ms; the procedure keeps all its own waits.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "procedure_fixture.h"
#include "sim_process.h"
#include "vx7/base/hex_dump.h"
#include "vx7/device/sim_transport.h"

namespace vx7::updater::test {
namespace {

const std::string kVx7ctl = std::string(VX7_BUILD_DIR) + "/opt/vx7/vx7ctl";
constexpr int kBlocks = 3;

// A payload that names its own version (1.10) where the emulator looks for it.
std::vector<std::uint8_t> VersionedPayload()
{
    auto p = PatternPayload(kBlocks * kImageBlockSize - 100, 5);
    std::copy(firmware_descriptor::kMarker.begin(), firmware_descriptor::kMarker.end(), p.begin());
    p[firmware_descriptor::kVersionOffset] = 0x10;
    p[firmware_descriptor::kVersionOffset + 1] = 0x01;
    return p;
}

class EmulatorUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Running());
        ASSERT_EQ(sim.Ctl("restart-delay 300"), "restart delay 300 ms");
        WriteFile(dir.Path() / "config.ini", "[VX7]\nVersion=V1.10\nName=fw_V1.10.bin\n");
        WriteImageFile(dir.Path() / "fw_V1.10.bin", payload);
    }

    // The emulator's dump of the firmware blocks, and what it should show.
    std::string FlashDump()
    {
        std::string out;
        for (int b = 0; b < kBlocks; ++b)
            out += sim.Ctl("dump-flash " + std::to_string(8 + b) + " 1");
        return out;
    }
    std::string PayloadDump() const
    {
        auto padded = payload;
        padded.resize(kBlocks * kImageBlockSize, 0);
        return HexDump(padded);
    }

    // One run of the update program: preparation, then Update.
    int RunOnce(Trace& viewTrace) { return RunOnceOn(channel, viewTrace); }
    int RunOnceOn(HidChannel& on, Trace& viewTrace)
    {
        RecordingView view(viewTrace);
        FirmwareUpdater updater(on, view, dir.Path());
        if (!updater.PresenceCheck()) return -2;
        if (updater.PrepareUpdate() != PrepareOutcome::Ready) return -3;
        return updater.RunUpdate();
    }

    std::uint16_t VersionInNormalMode()
    {
        if (channel.OpenHidDevice(kVendorId, kProductIdNormal) != 1) return 0;
        const std::uint16_t v = channel.GetVersionNumber();
        channel.CloseHidDevice();
        return v;
    }

    vx7::test::SimProcess sim;
    vx7::test::TempDir dir;
    std::vector<std::uint8_t> payload = VersionedPayload();
    SimTransport transport{sim.Socket()};
    HidChannel channel{transport, SystemClock()};
};

TEST_F(EmulatorUpdateTest, Vx7ctlUpdatesFromNormalModeAndInfoShowsTheNewVersion)
{
    const auto before = vx7::test::RunProgram({kVx7ctl, "info"}, {sim.EnvEntry()});
    EXPECT_EQ(before.out, "V1.09\n");

    const auto run = vx7::test::RunProgram(
        {kVx7ctl, "firmware", "update", "--dir", dir.Path().string()}, {sim.EnvEntry()}, 120);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Latest firmware version: V1.10\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Current firmware version: 1.09\n"), std::string::npos);
    EXPECT_NE(run.out.find("progress 2%\n"), std::string::npos);
    EXPECT_NE(run.out.find("Current firmware version: 1.10\n"), std::string::npos);

    EXPECT_EQ(FlashDump(), PayloadDump());
    EXPECT_EQ(sim.Ctl("flash-stats"), "begins=1 writes=3 reads=3 finishes=1 firmware=valid");
    const auto after = vx7::test::RunProgram({kVx7ctl, "info"}, {sim.EnvEntry()});
    EXPECT_EQ(after.out, "V1.10\n");
}

TEST_F(EmulatorUpdateTest, BootLoaderOfAnotherProductFailsBeforeAnyBlock)
{
    const std::string flashBefore = FlashDump();
    ASSERT_EQ(sim.Ctl("info-product 0x1234"), "information names product 0x1234");
    Trace views;
    EXPECT_EQ(RunOnce(views), 0);
    EXPECT_EQ(views.Lines().back(), "view failure");
    EXPECT_EQ(sim.Ctl("flash-stats"), "begins=0 writes=0 reads=0 finishes=0 firmware=valid");
    EXPECT_EQ(FlashDump(), flashBefore);
}

TEST_F(EmulatorUpdateTest, InterruptedUpdateIsCompletedByTheNextRun)
{
    ASSERT_EQ(sim.Ctl("drop-after-write 2"), "drops off after block write 2");
    Trace first;
    EXPECT_EQ(RunOnce(first), 0);
    EXPECT_EQ(first.Lines().back(), "view failure");
    EXPECT_NE(FlashDump(), PayloadDump());

    // The mouse is back in its boot loader; the next run finds it there and finishes the job.
    Trace second;
    EXPECT_EQ(RunOnce(second), 1);
    EXPECT_EQ(second.Lines().back(), "view current 1.10");
    EXPECT_EQ(FlashDump(), PayloadDump());
    EXPECT_EQ(VersionInNormalMode(), 110);
}

TEST_F(EmulatorUpdateTest, CorruptReadBackIsWrittenAgainByTheWorkers)
{
    ASSERT_EQ(sim.Ctl("bootloader"), "boot-loader mode");
    ASSERT_EQ(sim.Ctl("corrupt-read 9"), "next read-back of block 9 is corrupt");
    Trace views;
    RecordingView view(views);
    FirmwareUpdater updater(channel, view, dir.Path());
    updater.Start();
    updater.Wait();
    ASSERT_EQ(updater.Mode(), DeviceMode::BootLoader);
    ASSERT_TRUE(updater.PressUpdate());
    updater.Wait();
    EXPECT_EQ(views.Lines().back(), "view current 1.10");
    EXPECT_EQ(sim.Ctl("flash-stats"), "begins=1 writes=4 reads=3 finishes=1 firmware=valid");
    EXPECT_EQ(FlashDump(), PayloadDump());
}

// Records the screens like RecordingView, and whether another program could take the mouse at
// the moment a final screen was shown.
class HoldProbeView final : public UpdaterView {
public:
    HoldProbeView(Trace& trace, std::string socket) : trace_(trace), record_(trace), socket_(socket)
    {}
    void SetUpdateEnabled(bool on) override { record_.SetUpdateEnabled(on); }
    void SetCancelEnabled(bool on) override { record_.SetCancelEnabled(on); }
    void SetCurrentVersionText(const std::string& t) override { record_.SetCurrentVersionText(t); }
    void SetLatestVersionText(const std::string& t) override { record_.SetLatestVersionText(t); }
    void SetProgress(int value) override { record_.SetProgress(value); }
    void ShowReadyScreen() override { record_.ShowReadyScreen(); }
    void ShowSuccessScreen() override
    {
        record_.ShowSuccessScreen();
        Probe();
    }
    void ShowFailureScreen() override
    {
        record_.ShowFailureScreen();
        Probe();
    }
    void ShowMessage(const std::string& text) override { record_.ShowMessage(text); }
    void ShowUnconfirmed(const std::string& text) override
    {
        record_.ShowMessage(text);
        Probe();
    }

private:
    void Probe()
    {
        vx7::test::ForeignHold other(socket_);
        trace_.Add(other.Locked() ? "hold free" : "hold taken");
    }
    Trace& trace_;
    RecordingView record_;
    std::string socket_;
};

// The procedure's waits on a fake clock with the test's hand in them: every sleep is handed to
// `onSleep` and takes no real time. With the emulator restarting at once (restart-delay 0), a
// look right after a restart finds the mouse, and the test decides when a slow mouse is back.
class HandClock final : public Clock {
public:
    std::function<void(long)> onSleep;
    void Sleep(Milliseconds duration) override
    {
        fake_.Sleep(duration);
        if (onSleep) onSleep(static_cast<long>(duration.count()));
    }
    [[nodiscard]] std::uint32_t TickCount() override { return fake_.TickCount(); }

private:
    FakeClock fake_;
};

class SlowMouseTest : public EmulatorUpdateTest {
protected:
    void SetUp() override
    {
        EmulatorUpdateTest::SetUp();
        ASSERT_EQ(sim.Ctl("restart-delay 0"), "restart delay 0 ms");
    }
    // The first 2 s pause after the finish starts the minute of looks past the eleven.
    static constexpr long kLateLookPause = 2000;
    // The 6 s pause after the boot loader appeared: the restart into it is behind.
    static constexpr long kInTheBootLoader = 6000;

    HandClock clock;
    HidChannel handChannel{transport, clock};
};

// The mouse leaves at the restart after the finish and is back only after the eleven looks, in
// the minute after them: its version is checked then, and it runs the image, so the update is
// complete, not failed.
TEST_F(SlowMouseTest, MouseBackAfterTheElevenLooksIsCheckedAndComplete)
{
    bool plugged = false;
    clock.onSleep = [&](long ms) {
        if (ms == kInTheBootLoader) (void)sim.Ctl("never-back");
        if (ms == kLateLookPause && !plugged) plugged = sim.Ctl("plug") == "plugged";
    };
    Trace views;
    HoldProbeView view(views, sim.Socket());
    FirmwareUpdater updater(handChannel, view, dir.Path());
    ASSERT_TRUE(updater.PresenceCheck());
    ASSERT_EQ(updater.PrepareUpdate(), PrepareOutcome::Ready);
    EXPECT_EQ(updater.RunUpdate(), 1);
    EXPECT_TRUE(plugged);
    const auto lines = views.Lines();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "view failure"), lines.end());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"view success", "hold free", "view current 1.10"}));
    EXPECT_EQ(FlashDump(), PayloadDump());
}

// Not back at all: no success and no failure is claimed; the user is told how to check, the
// mouse is let go, and plugged in again it runs the new firmware.
TEST_F(SlowMouseTest, MouseThatNeverComesBackIsToldHowToCheck)
{
    clock.onSleep = [&](long ms) {
        if (ms == kInTheBootLoader) (void)sim.Ctl("never-back");
    };
    Trace views;
    HoldProbeView view(views, sim.Socket());
    FirmwareUpdater updater(handChannel, view, dir.Path());
    ASSERT_TRUE(updater.PresenceCheck());
    ASSERT_EQ(updater.PrepareUpdate(), PrepareOutcome::Ready);
    EXPECT_EQ(updater.RunUpdate(), kUpdateUnconfirmed);

    const auto lines = views.Lines();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "view success"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "view failure"), lines.end());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "view message " + NotBackText(110));
    EXPECT_EQ(lines.back(), "hold free");
    EXPECT_NE(NotBackText(110).find("\"vx7ctl info\" that it reports V1.10"), std::string::npos);
    // The firmware itself went in: plugged in again, the mouse runs it.
    EXPECT_EQ(FlashDump(), PayloadDump());
    ASSERT_EQ(sim.Ctl("plug"), "plugged");
    EXPECT_EQ(VersionInNormalMode(), 110);
}

// Busy at 40 %: the mouse answers busy until it is plugged in again, and the update fails on
// the failure screen with the firmware half written. The mouse comes back in its boot loader;
// run again, the update finishes and the mouse runs the image.
TEST_F(SlowMouseTest, UpdateInterruptedByABusyMouseFinishesWhenRunAgain)
{
    constexpr int kFive = 5;
    payload = PatternPayload(kFive * kImageBlockSize, 9);
    std::copy(firmware_descriptor::kMarker.begin(), firmware_descriptor::kMarker.end(),
              payload.begin());
    payload[firmware_descriptor::kVersionOffset] = 0x10;
    payload[firmware_descriptor::kVersionOffset + 1] = 0x01;
    WriteImageFile(dir.Path() / "fw_V1.10.bin", payload);

    class BusyAtForty final : public UpdaterView {
    public:
        BusyAtForty(Trace& trace, vx7::test::SimProcess& sim) : record_(trace), sim_(sim) {}
        void SetUpdateEnabled(bool on) override { record_.SetUpdateEnabled(on); }
        void SetCancelEnabled(bool on) override { record_.SetCancelEnabled(on); }
        void SetCurrentVersionText(const std::string& t) override
        {
            record_.SetCurrentVersionText(t);
        }
        void SetLatestVersionText(const std::string& t) override
        {
            record_.SetLatestVersionText(t);
        }
        void SetProgress(int value) override
        {
            record_.SetProgress(value);
            if (value >= 40 && !busy_) busy_ = sim_.Ctl("busy 1000") == "busy for 1000 reads";
        }
        void ShowReadyScreen() override { record_.ShowReadyScreen(); }
        void ShowSuccessScreen() override { record_.ShowSuccessScreen(); }
        void ShowFailureScreen() override { record_.ShowFailureScreen(); }
        void ShowMessage(const std::string& text) override { record_.ShowMessage(text); }

    private:
        RecordingView record_;
        vx7::test::SimProcess& sim_;
        bool busy_ = false;
    };

    Trace first;
    {
        BusyAtForty view(first, sim);
        FirmwareUpdater updater(handChannel, view, dir.Path());
        ASSERT_TRUE(updater.PresenceCheck());
        ASSERT_EQ(updater.PrepareUpdate(), PrepareOutcome::Ready);
        EXPECT_EQ(updater.RunUpdate(), 0);
    }
    EXPECT_EQ(first.Lines().back(), "view failure");
    EXPECT_EQ(first.Only("view progress ").back(), "view progress 42");
    EXPECT_NE(sim.Ctl("flash-stats").find("finishes=0 firmware=incomplete"), std::string::npos);

    // Plugged in again, as the failure screen asks.
    ASSERT_EQ(sim.Ctl("unplug"), "unplugged");
    ASSERT_EQ(sim.Ctl("plug"), "plugged");
    Trace second;
    RecordingView view(second);
    FirmwareUpdater again(handChannel, view, dir.Path());
    ASSERT_TRUE(again.PresenceCheck());
    ASSERT_EQ(again.PrepareUpdate(), PrepareOutcome::Ready);
    EXPECT_EQ(again.Mode(), DeviceMode::BootLoader);
    EXPECT_EQ(again.RunUpdate(), 1);
    EXPECT_EQ(second.Lines().back(), "view current 1.10");
    std::string flash;
    for (int b = 0; b < kFive; ++b) flash += sim.Ctl("dump-flash " + std::to_string(8 + b) + " 1");
    EXPECT_TRUE(flash == HexDump(payload)) << "the flash does not hold the image";
    EXPECT_EQ(VersionInNormalMode(), 110);
}

// A mouse back in normal mode that still runs its old firmware (this payload does not name a
// version, so the emulator keeps 1.09 while config.ini promises V1.10) is no success either.
TEST_F(EmulatorUpdateTest, MouseBackWithTheOldVersionEndsOnTheFailureScreen)
{
    payload = PatternPayload(kBlocks * kImageBlockSize - 100, 5);
    WriteImageFile(dir.Path() / "fw_V1.10.bin", payload);
    Trace views;
    HoldProbeView view(views, sim.Socket());
    FirmwareUpdater updater(channel, view, dir.Path());
    ASSERT_TRUE(updater.PresenceCheck());
    ASSERT_EQ(updater.PrepareUpdate(), PrepareOutcome::Ready);
    EXPECT_EQ(updater.RunUpdate(), 0);
    EXPECT_EQ(views.Lines().back(), "hold free");
    EXPECT_EQ(views.Only("view success"), std::vector<std::string>{});
    EXPECT_EQ(views.Only("view failure"), std::vector<std::string>{"view failure"});
    EXPECT_EQ(FlashDump(), PayloadDump());
    EXPECT_EQ(VersionInNormalMode(), 109);
}

// On success too the mouse is free for other programs once the screen says so.
TEST_F(EmulatorUpdateTest, SuccessShowsOnlyWithTheNewVersionAndTheMouseLetGo)
{
    Trace views;
    HoldProbeView view(views, sim.Socket());
    FirmwareUpdater updater(channel, view, dir.Path());
    ASSERT_TRUE(updater.PresenceCheck());
    ASSERT_EQ(updater.PrepareUpdate(), PrepareOutcome::Ready);
    EXPECT_EQ(updater.RunUpdate(), 1);
    const auto lines = views.Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"view success", "hold free", "view current 1.10"}));
}

// Waits up to `seconds` for `done`.
template <typename F>
bool Within(int seconds, F done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool Saw(const Trace& trace, const std::string& line)
{
    const auto lines = trace.Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Looking for the mouse holds nothing: while the update program searches for a mouse that is
// not there yet, and once it stands ready before Update, other programs use the mouse.
TEST_F(EmulatorUpdateTest, SearchingAndReadyLeaveTheMouseToOtherPrograms)
{
    ASSERT_EQ(sim.Ctl("unplug"), "unplugged");
    Trace views;
    RecordingView view(views);
    FirmwareUpdater updater(channel, view, dir.Path());
    // As after a presence check that found the mouse, which is gone by the preparation.
    updater.StartPreparation();
    ASSERT_TRUE(Within(5, [&] { return Saw(views, "view latest V1.10"); }));
    // Past the first looks, into the search that waits 1.5 s between looks.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    SimTransport otherTransport(sim.Socket());
    HidChannel other(otherTransport, SystemClock());
    other.SetBusyWait(std::chrono::milliseconds(300));
    EXPECT_TRUE(other.LockAccess().Held()) << "the search holds the mouse";
    EXPECT_FALSE(other.MouseBusy());

    ASSERT_EQ(sim.Ctl("plug"), "plugged");
    ASSERT_TRUE(Within(10, [&] { return Saw(views, "view update on"); }));
    const auto read = vx7::test::RunProgram({kVx7ctl, "block", "read"}, {sim.EnvEntry()}, 30);
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.err, "");
    EXPECT_EQ(updater.Mode(), DeviceMode::Normal);
}

// From the restart command to the finish no other program gets the mouse, also while the mouse
// is away restarting into its boot loader; after the finish the next program gets it.
TEST_F(EmulatorUpdateTest, NoOtherProgramGetsTheMouseFromTheRestartToTheFinish)
{
    Trace views;
    HoldProbeView view(views, sim.Socket());
    FirmwareUpdater updater(channel, view, dir.Path());
    ASSERT_TRUE(updater.PresenceCheck());
    ASSERT_EQ(updater.PrepareUpdate(), PrepareOutcome::Ready);

    // Once the mouse has left normal mode (only the restart command under the hold makes it
    // leave) and until the finish is counted, every try of another program must fail.
    std::atomic<bool> done{false};
    int away = 0, inBootLoader = 0, got = 0;
    std::thread probe([&] {
        SimTransport probeTransport(sim.Socket());
        auto finished = [&] {
            return sim.Ctl("flash-stats").find("finishes=0") == std::string::npos;
        };
        while (!done.load()) {
            bool normal = false, bootLoader = false;
            for (const auto& info : probeTransport.Enumerate()) {
                normal = normal || info.productId == kProductIdNormal;
                bootLoader = bootLoader || info.productId == kProductIdBootLoader;
            }
            if (!normal && !finished()) {
                vx7::test::ForeignHold other(sim.Socket());
                const bool locked = other.Locked();
                other.Release();
                if (!finished()) {
                    ++(bootLoader ? inBootLoader : away);
                    if (locked) ++got;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    EXPECT_EQ(updater.RunUpdate(), 1);
    done.store(true);
    probe.join();
    EXPECT_EQ(got, 0);
    EXPECT_GT(away, 0) << "never tried while the mouse restarted";
    EXPECT_GT(inBootLoader, 0) << "never tried in the boot loader";
    const auto lines = views.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "hold free");
}

// vx7ctl finds the mouse and reads its version while another program keeps it; the update
// itself waits for the mouse, then says why it did not start, and the mouse is left as it was.
TEST_F(EmulatorUpdateTest, Vx7ctlUpdateWhileAnotherProgramKeepsTheMouseSaysItIsBusy)
{
    vx7::test::ForeignHold hold(sim.Socket());
    ASSERT_TRUE(hold.Locked());
    const auto run = vx7::test::RunProgram(
        {kVx7ctl, "firmware", "update", "--dir", dir.Path().string()}, {sim.EnvEntry()}, 60);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vx7ctl: The mouse is busy with another program.\n");
    EXPECT_NE(run.out.find("Current firmware version: 1.09\n"), std::string::npos) << run.out;
    EXPECT_EQ(sim.Ctl("flash-stats"), "begins=0 writes=0 reads=0 finishes=0 firmware=valid");
    EXPECT_EQ(VersionInNormalMode(), 109);
}

TEST_F(EmulatorUpdateTest, StateFileKeepsAnInterruptedUpdateForTheNextStart)
{
    vx7::test::TempDir stateDir;
    const std::string state = (stateDir.Path() / "mouse.state").string();
    {
        vx7::test::SimProcess first({"--state", state});
        ASSERT_TRUE(first.Running());
        (void)first.Ctl("restart-delay 300");
        ASSERT_EQ(first.Ctl("bootloader"), "boot-loader mode");
        ASSERT_EQ(first.Ctl("drop-after-write 2"), "drops off after block write 2");
        SimTransport firstTransport(first.Socket());
        HidChannel firstChannel(firstTransport, SystemClock());
        Trace views;
        EXPECT_EQ(RunOnceOn(firstChannel, views), 0);
    }
    vx7::test::SimProcess second({"--state", state});
    ASSERT_TRUE(second.Running());
    EXPECT_EQ(second.Ctl("flash-stats"),
              "begins=0 writes=0 reads=0 finishes=0 firmware=incomplete");
    // The blocks written before the drop-off survived; the mouse starts in its boot loader.
    EXPECT_EQ(second.Ctl("dump-flash 8 2"), PayloadDump().substr(0, 2 * 3072));
    SimTransport secondTransport(second.Socket());
    HidChannel secondChannel(secondTransport, SystemClock());
    EXPECT_EQ(secondChannel.OpenHidDevice(kVendorId, bootloaderProductId), 1);
    Trace views;
    EXPECT_EQ(RunOnceOn(secondChannel, views), 1);
    EXPECT_EQ(views.Lines().back(), "view current 1.10");
}

// vx7ctl firmware check and pack, without a mouse.
class Vx7ctlImageTest : public ::testing::Test {
protected:
    vx7::test::ProgramResult Ctl(std::vector<std::string> args)
    {
        args.insert(args.begin(), kVx7ctl);
        return vx7::test::RunProgram(args);
    }
    std::string Path(const char* name) const { return (dir.Path() / name).string(); }
    vx7::test::TempDir dir;
};

TEST_F(Vx7ctlImageTest, PackThenCheck)
{
    const auto payload = PatternPayload(2049);
    {
        std::ofstream out(Path("payload.bin"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(payload.data()),
                  static_cast<std::streamsize>(payload.size()));
    }
    const auto pack =
        Ctl({"firmware", "pack", "--name", "VX7 V1.10", Path("payload.bin"), Path("fw.bin")});
    ASSERT_EQ(pack.status, 0) << pack.err;
    const auto check = Ctl({"firmware", "check", Path("fw.bin")});
    EXPECT_EQ(check.status, 0) << check.err;
    char sum[16];
    std::snprintf(sum, sizeof sum, "0x%08X", PayloadChecksum(payload));
    EXPECT_EQ(check.out, std::string("blocks: 3\nchecksum: ") + sum +
                             "\nexpected checksum: " + sum + "\nname: VX7 V1.10\n");

    const auto longName =
        Ctl({"firmware", "pack", "--name", "123456789012", Path("payload.bin"), Path("x")});
    EXPECT_EQ(longName.status, 2);
}

TEST_F(Vx7ctlImageTest, CheckGivesTheReason)
{
    std::vector<std::uint8_t> good;
    ASSERT_EQ(BuildFirmwareImageFile(PatternPayload(100), "n", good), PackError::None);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    auto spoiled = good;
    spoiled.back() ^= 1;
    auto large = good;
    large.resize(40 + 120 * 1024 + 1);
    const Case cases[] = {
        {"short.bin", std::vector<std::uint8_t>(good.begin(), good.begin() + 39),
         "shorter than its header"},
        {"spoiled.bin", spoiled, "checksum mismatch"},
        {"large.bin", large, "too large"},
    };
    for (const auto& c : cases) {
        std::ofstream(Path(c.name), std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()),
                   static_cast<std::streamsize>(c.bytes.size()));
        const auto r = Ctl({"firmware", "check", Path(c.name)});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, "vx7ctl: " + Path(c.name) + ": " + c.reason + ".\n");
    }
    const auto missing = Ctl({"firmware", "check", Path("missing.bin")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot open"), std::string::npos);
}

TEST_F(Vx7ctlImageTest, UpdateWithoutMouseOrSettingsSaysWhy)
{
    // No emulator answers on this socket: no mouse.
    const auto none =
        vx7::test::RunProgram({kVx7ctl, "firmware", "update", "--dir", dir.Path().string()},
                              {"VX7_HID_SIMULATOR=" + Path("nobody.sock")});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "vx7ctl: No VX7 mouse was found: the emulator's socket " +
                            Path("nobody.sock") + " (VX7_HID_SIMULATOR) does not exist.\n");

    vx7::test::SimProcess sim;
    ASSERT_TRUE(sim.Running());
    const auto noConfig = vx7::test::RunProgram(
        {kVx7ctl, "firmware", "update", "--dir", dir.Path().string()}, {sim.EnvEntry()});
    EXPECT_EQ(noConfig.status, 1);
    EXPECT_EQ(noConfig.err, "vx7ctl: The firmware settings file " + Path("config.ini") +
                                " cannot be used: it does not exist.\n");
}

}  // namespace
}  // namespace vx7::updater::test
