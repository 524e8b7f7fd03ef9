// The real emulator process through the real socket transport.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "sim_process.h"
#include "vx7/base/hex_dump.h"
#include "vx7/device/hid_channel.h"
#include "vx7/device/mouse_commands.h"
#include "vx7/device/sim_protocol.h"
#include "vx7/device/sim_transport.h"

namespace vx7 {
namespace {

// Drives a real emulator process through the socket transport, the HID channel and the mouse
// commands, and checks block round trips, waits, retries, cut replies, unplugging and misuse of
// the socket. The fixture's members build on each other in declaration order: the process gives
// the socket, the transport uses it, and the channel takes the transport and a clock that records
// the waits asked for. Tests arm faults with sim.Ctl and then issue commands. WriteMouseBlock and
// ReadMouseBlock are called without opening first, while the single commands follow an
// OpenHidDevice.
class EmulatorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sim.Running()); }

    // Seed 7 gives 7, 38, 69 and so on. As 31 is odd, values repeat only after 256 bytes, so
    // shifted or swapped bytes show up, and another seed changes every byte.
    SettingsBlock Pattern(std::uint8_t seed)
    {
        SettingsBlock b;
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 31 + seed);
        return b;
    }

    test::SimProcess sim;
    SimTransport transport{sim.Socket()};
    FakeClock clock;
    HidChannel channel{transport, clock};
};

TEST_F(EmulatorTest, StatusWriteCommitReadRoundTrip)
{
    const SettingsBlock written = Pattern(7);
    ASSERT_EQ(WriteMouseBlock(channel, written, 0), SequenceResult::Ok);
    // The exact list also shows that nothing was retried, because a retry adds a wait of its own.
    EXPECT_EQ(clock.Sleeps(), (std::vector<long>{50, 80, 1500}));

    SettingsBlock read{};
    ASSERT_EQ(ReadMouseBlock(channel, read), SequenceResult::Ok);
    EXPECT_EQ(read, written);

    // The emulator's own dump shows the same bytes.
    EXPECT_EQ(sim.Ctl("dump-block"), HexDump(written));
}

TEST_F(EmulatorTest, WriteWithoutCommitChangesNothing)
{
    SettingsBlock before{};
    ASSERT_EQ(ReadMouseBlock(channel, before), SequenceResult::Ok);
    ASSERT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), 1);
    // The write names on-board profile 0 and the commit below names profile 1, so both commands
    // succeed while the written block stays uncommitted.
    ASSERT_EQ(WriteSettingsBlock(channel, Pattern(1), 0), kCommandOk);
    // Committing another on-board profile does not commit this one.
    ASSERT_EQ(CommitMouseSettings(channel, 1), kCommandOk);
    SettingsBlock after{};
    ASSERT_EQ(ReadMouseBlock(channel, after), SequenceResult::Ok);
    EXPECT_EQ(after, before);
}

TEST_F(EmulatorTest, BusyForThreePollsThenDone)
{
    ASSERT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), 1);
    EXPECT_EQ(sim.Ctl("busy 3"), "busy for 3 reads");
    std::uint8_t status = 0;
    ASSERT_EQ(ReadMouseStatus(channel, status), kCommandOk);
    // The 50 is the wait a status read takes anyway; the 0 and the 100 come from the busy answers.
    EXPECT_EQ(clock.Sleeps(), (std::vector<long>{50, 0, 100}));
}

TEST_F(EmulatorTest, RetriedAndUnretriedErrorClasses)
{
    ASSERT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), 1);
    std::uint8_t status = 0;

    sim.Ctl("fail 1 crc");
    sim.Ctl("fail 2 crc");
    EXPECT_EQ(ReadMouseStatus(channel, status), kCommandOk);
    EXPECT_EQ(clock.Sleeps(), (std::vector<long>{50, 50}));  // one retry wait, then the status wait

    // The clock keeps adding to one list, so it is emptied before each check of the waits.
    clock.ClearSleeps();
    sim.Ctl("fail 1 access-denied");
    EXPECT_EQ(ReadMouseStatus(channel, status), kCommandFailed);
    EXPECT_EQ(channel.LastError(), TransferError::AccessDenied);
    // An empty list shows there was neither a retry nor the usual status wait: the command gave up
    // at the first transfer.
    EXPECT_TRUE(clock.Sleeps().empty());

    // A fault on the reply read, retried.
    clock.ClearSleeps();
    sim.Ctl("fail 2 not-ready");
    EXPECT_EQ(ReadMouseStatus(channel, status), kCommandOk);
    EXPECT_EQ(status, 1);
}

// A reply shorter than its report is a failed read, told as such, never a report read with
// zeros for the missing bytes: one cut reply is read again, a mouse that keeps cutting them
// fails the step with what it got.
TEST_F(EmulatorTest, ShortRepliesAreFailedReadsNeverZeros)
{
    const SettingsBlock written = Pattern(9);
    ASSERT_EQ(WriteMouseBlock(channel, written, 0), SequenceResult::Ok);
    // A marker that is neither zeros nor the written pattern, so a failed read that filled in even
    // part of the caller's block would be noticed.
    SettingsBlock untouched{};
    untouched.fill(0xEE);

    // Without a second number only one reply is cut. The retry inside ReadMouseBlock hides that
    // from the caller, who gets Ok and the whole block.
    for (const char* once : {"short 2", "short 100", "short 1"}) {
        SCOPED_TRACE(once);
        // Only the fixed start of the answer is compared, since the rest varies with the size.
        ASSERT_EQ(sim.Ctl(once).substr(0, 15), "next reply cut ");
        SettingsBlock block = untouched;
        std::string detail;
        EXPECT_EQ(ReadMouseBlock(channel, block, &detail), SequenceResult::Ok) << detail;
        EXPECT_EQ(block, written);
    }

    struct Case {
        const char* fault;
        std::string detail;
    };
    // The second number is how many replies in a row are cut. Four use up every try of one
    // command, which is why the text ends in "4 times"; after a single cut the read recovers.
    const Case cases[] = {
        // The status reply cut before its value, or to nothing.
        {"short 2 4",
         "reading the mouse's status failed: no reply (the mouse's reply was cut short: 2 of its "
         "64 bytes 4 times)"},
        {"short 0 4",
         "reading the mouse's status failed: no reply (the mouse's reply was cut short: 0 of its "
         "64 bytes 4 times)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_EQ(sim.Ctl(c.fault).substr(0, 7), "next 4 ");
        SettingsBlock block = untouched;
        std::string detail;
        EXPECT_EQ(ReadMouseBlock(channel, block, &detail), SequenceResult::Failed);
        EXPECT_EQ(detail, c.detail);
        EXPECT_EQ(block, untouched);
    }

    // The status reply whole, every read of the block cut inside the block.
    ASSERT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), 1);
    std::uint8_t status = 0;
    ASSERT_EQ(ReadMouseStatus(channel, status), kCommandOk);
    EXPECT_EQ(status, 1);
    // Armed only after the status reply has come, so all four cuts fall on the 1041-byte block
    // reads and none is spent on the status.
    ASSERT_EQ(sim.Ctl("short 100 4"), "next 4 replies cut to 100 bytes");
    SettingsBlock block = untouched;
    EXPECT_EQ(ReadSettingsBlock(channel, block), kCommandFailed);
    EXPECT_EQ(channel.LastFailureText(),
              "the mouse's reply was cut short: 100 of its 1041 bytes 4 times");
    EXPECT_EQ(block, untouched);
}

TEST_F(EmulatorTest, VendorCollectionFoundInEitherOrder)
{
    for (const char* order : {"vendor-last", "vendor-first"}) {
        sim.Ctl(std::string("order ") + order);
        auto list = transport.Enumerate();
        ASSERT_EQ(list.size(), 3u);
        // Checks that the order command took effect; otherwise both passes could test the same
        // order.
        EXPECT_EQ(list.front().usagePage == kVendorUsagePage, std::string(order) == "vendor-first");
        ASSERT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), 1) << order;
        // Opening alone does not show that the chosen interface answers, so the version and the
        // status are read as well.
        EXPECT_EQ(channel.GetVersionNumber(), 109);
        std::uint8_t status = 0;
        EXPECT_EQ(ReadMouseStatus(channel, status), kCommandOk);
    }
}

TEST_F(EmulatorTest, UnplugMidSequenceFailsCleanlyAndReplugWorks)
{
    // Events can arrive while the test thread is busy or waiting, so the mutex guards the list and
    // the condition variable wakes the wait at the end.
    std::mutex m;
    std::condition_variable cv;
    std::vector<DeviceEvent> events;
    ASSERT_EQ(channel.RegisterHidNotification([&](const DeviceEvent& e) {
        std::lock_guard lock(m);
        events.push_back(e);
        cv.notify_all();
    }),
              1);

    ASSERT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), 1);
    std::uint8_t status = 0;
    ASSERT_EQ(ReadMouseStatus(channel, status), kCommandOk);
    sim.Ctl("unplug");
    // The rest of the apply sequence fails at once: a gone device is not retried.
    EXPECT_EQ(WriteSettingsBlock(channel, Pattern(3), 0), kCommandFailed);
    EXPECT_EQ(CommitMouseSettings(channel, 0), kCommandFailed);
    EXPECT_EQ(channel.LastError(), TransferError::NotConnected);
    // OpenHidDevice returns 0 when there is no mouse to open and 1 once it is open.
    EXPECT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), 0);

    sim.Ctl("plug");
    ASSERT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), 1);
    EXPECT_EQ(ReadMouseStatus(channel, status), kCommandOk);

    std::unique_lock lock(m);
    // Each of the mouse's three interfaces reports its own event, so one unplug and one plug make
    // six: three removals, then three arrivals.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return events.size() >= 6; }));
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(events[i].kind, i < 3 ? DeviceEventKind::Removal : DeviceEventKind::Arrival);
        EXPECT_NE(events[i].name.find("0003:22D4:1803."), std::string::npos) << events[i].name;
    }
}

TEST_F(EmulatorTest, EmulatorGoneIsNoMouseNotAHang)
{
    // Opened before the emulator stops, so the status read below meets a connection that has died
    // rather than a device that was never open.
    ASSERT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), 1);
    EXPECT_EQ(sim.Stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(sim.Socket()));  // removed on the way out
    std::uint8_t status = 0;
    EXPECT_EQ(ReadMouseStatus(channel, status), kCommandFailed);
    EXPECT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), 0);
}

TEST_F(EmulatorTest, SeveralClientsAtOnce)
{
    // A transport of its own makes this a separate client of the same emulator.
    SimTransport other(sim.Socket());
    HidChannel second(other, clock);
    ASSERT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), 1);
    ASSERT_EQ(second.OpenHidDevice(kVendorId, kProductIdNormal), 1);
    std::uint8_t a = 0, b = 0;
    EXPECT_EQ(ReadMouseStatus(channel, a), kCommandOk);
    EXPECT_EQ(ReadMouseStatus(second, b), kCommandOk);
    // Reading on the first channel again shows that the second client's exchange did not push it
    // out.
    EXPECT_EQ(ReadMouseStatus(channel, a), kCommandOk);
}

TEST_F(EmulatorTest, ControlVerbsRefuseBadArguments)
{
    SimTransport ctl(sim.Socket());
    std::string answer;
    // Covers a missing, negative or non-numeric count, a zero count, unknown words and an empty
    // line; 0x10000 is one more than 16 bits can hold.
    for (const char* bad : {"busy", "busy -1", "busy x", "fail 0 crc", "fail 1 nonsense",
                            "version 0x10000", "order sideways", "frobnicate", ""}) {
        EXPECT_FALSE(ctl.Control(bad, answer)) << bad;
        EXPECT_FALSE(answer.empty()) << bad;
    }
    EXPECT_TRUE(ctl.Control("version 0x0210", answer));
    ASSERT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), 1);
    // The hex digits are read as decimal ones: 0x0210 comes back as 210, not 528.
    EXPECT_EQ(channel.GetVersionNumber(), 210);
}

// Raw bytes on the socket: the emulator drops a misbehaving client and keeps serving.
int RawConnect(const std::string& path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The extra byte is the closing NUL, so the path must be shorter than sun_path.
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    // The caller owns the descriptor and must close it.
    return fd;
}

TEST_F(EmulatorTest, MalformedFramesNeverHurtTheEmulator)
{
    using sim::Op;
    using sim::Writer;
    auto hello = Writer(Op::Hello).U16(sim::kProtocolVersion).Frame();
    // The order matters: the first five entries are sent without a greeting and the others after a
    // valid one, so a new entry must go on the right side of that split and the index test in the
    // loop must match.
    const std::vector<std::vector<std::uint8_t>> attacks = {
        {0xFF, 0xFF, 0xFF, 0x7F},               // oversized length
        {0x00, 0x00, 0x00, 0x00},               // empty frame
        Writer(Op::Enumerate).Frame(),          // no greeting first
        Writer(Op::Hello).U16(99).Frame(),      // wrong version
        Writer(Op::Hello).Frame(),              // truncated greeting
        Writer(static_cast<Op>(0x42)).Frame(),  // unknown opcode (after hello)
        Writer(Op::Open).U16(500).Frame(),      // string longer than the frame
        Writer(Op::SetFeature).U32(1).Frame(),  // missing report
        Writer(Op::GetFeature).U32(0xFFFFFFFF).U16(3).U8(0xA1).Frame(),  // bytes past the end
    };
    for (std::size_t i = 0; i < attacks.size(); ++i) {
        const int fd = RawConnect(sim.Socket());
        ASSERT_GE(fd, 0);
        if (i >= 5) {
            // The greeting has to get through, or the frame after it would be turned away for the
            // wrong reason. Later sends may fail because the emulator has already hung up, so
            // their results are dropped.
            ASSERT_TRUE(sim::SendAll(fd, hello));
        }
        (void)sim::SendAll(fd, attacks[i]);
        // Half a frame, then hang up.
        const std::uint8_t partial[] = {0x10, 0x00};
        (void)sim::SendAll(fd, partial);
        ::close(fd);
    }
    // Still serving, and the mouse still answers.
    ASSERT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), 1);
    // This goes over a fresh connection, so it shows the emulator still accepts clients after all
    // the bad ones.
    std::uint8_t status = 0;
    EXPECT_EQ(ReadMouseStatus(channel, status), kCommandOk);
}

TEST(EmulatorState, StateFileKeepsTheBlockAcrossRestarts)
{
    test::TempDir dir;
    const std::string state = (dir.Path() / "mouse.state").string();
    SettingsBlock written{};
    written.fill(0x42);
    FakeClock clock;
    {
        // The inner scope ends this emulator before the second one is started on the same state
        // file.
        test::SimProcess sim({"--state", state});
        SimTransport t(sim.Socket());
        HidChannel ch(t, clock);
        ASSERT_EQ(WriteMouseBlock(ch, written, 0), SequenceResult::Ok);
        // Set after the block was written, so the file must also hold the later change; the second
        // emulator reports it as 111.
        sim.Ctl("version 0x0111");
    }
    // The new process has its own socket, so the transport and the channel are made anew too.
    test::SimProcess sim({"--state", state});
    SimTransport t(sim.Socket());
    HidChannel ch(t, clock);
    SettingsBlock read{};
    ASSERT_EQ(ReadMouseBlock(ch, read), SequenceResult::Ok);
    EXPECT_EQ(read, written);
    EXPECT_EQ(ch.GetVersionNumber(), 111);
}

TEST(EmulatorSocket, RefusesToReplaceAFileOrALiveEmulator)
{
    test::TempDir dir;
    const auto file = dir.Path() / "not-a-socket";
    {
        std::ofstream(file) << "keep me";
    }
    // An ordinary file at the socket path must make the emulator exit with an error and leave the
    // file in place.
    auto r = test::RunProgram({VX7_SIM_BINARY, "--socket", file.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a socket"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(file));

    // Here the path really is a socket, so the check for file type cannot be what refuses it; the
    // second emulator has to notice that another one is serving there.
    test::SimProcess live;
    auto second = test::RunProgram({VX7_SIM_BINARY, "--socket", live.Socket()});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("already serving"), std::string::npos);
}

}  // namespace
}  // namespace vx7
