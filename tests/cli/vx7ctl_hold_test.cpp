// Programs taking turns on the mouse, as users run them against the real emulator: two `set`s
// at once, a `set` beside the window's Apply, and lock files in the socket's folder that are not
// ours to take.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim_process.h"
#include "vx7/base/clock.h"
#include "vx7/device/sim_transport.h"
#include "vx7/profiles/profile_record.h"
#include "vx7/profiles/settings_block.h"
#include "vx7/session/mouse_session.h"

namespace vx7 {
namespace {

namespace fs = std::filesystem;

const std::string kCtl = std::string(VX7_BUILD_DIR) + "/opt/vx7/vx7ctl";
constexpr uid_t kOtherUser = 65534;

SettingsBlock BlockOf(const std::string& hex)
{
    SettingsBlock block{};
    std::istringstream in(hex);
    std::size_t i = 0;
    for (std::string word; in >> word && i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(std::stoi(word, nullptr, 16));
    return block;
}

class Hold : public ::testing::Test {
protected:
    test::ProgramResult Run(std::vector<std::string> args, std::vector<std::string> env = {})
    {
        args.insert(args.begin(), kCtl);
        env.push_back(sim_.EnvEntry());
        return test::RunProgram(args, env);
    }
    test::ProgramResult Set(std::vector<std::string> words, const std::string& data)
    {
        words.insert(words.begin(), "set");
        words.insert(words.end(), {"--data", (sim_.Dir() / data).string()});
        return Run(words);
    }
    SettingsBlock MouseBlock() { return BlockOf(sim_.Ctl("dump-block")); }
    ProfileRecord MouseRecord()
    {
        ProfileRecord record = StartupProfile();
        BlockToProfile(MouseBlock(), record);
        return record;
    }
    std::string LockPath() const { return SimulatorLockPath(sim_.Socket()); }
    // Waits until some program keeps the emulator's lock; false when none took it in time.
    bool LockTaken()
    {
        for (int i = 0; i < 20000; ++i) {
            const int fd = ::open(LockPath().c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
                ::close(fd);
                if (taken) return true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }

    test::SimProcess sim_;
};

// Two sets of different settings at once: each reads the block, changes it and writes it back.
// Whatever the order, neither writes over the other's change with what it read before it, and
// neither says it wrote a change the mouse does not hold.
TEST_F(Hold, TwoSetsAtOnceKeepBothChanges)
{
    constexpr int kTrials = 8;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const int cpi = 1000 + 100 * trial;
        const std::uint8_t red = static_cast<std::uint8_t>(0x10 + trial);
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02x2030", red);
        test::ProgramResult first, second;
        std::thread a([&] { first = Set({"cpi", "1", std::to_string(cpi)}, "a"); });
        std::thread b([&] { second = Set({"colour", "2", colour}, "b"); });
        a.join();
        b.join();
        const ProfileRecord onMouse = MouseRecord();
        // A failure must say so; a success must be on the mouse.
        EXPECT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(second.status, 0) << second.err;
        if (first.status == 0) {
            EXPECT_EQ(onMouse.cpiX[0], cpi);
        }
        if (second.status == 0) {
            EXPECT_EQ(onMouse.cpiLedColour[1], MakeColour(red, 0x20, 0x30));
        }
        if (first.status != 0) {
            EXPECT_NE(first.err, "");
        }
        if (second.status != 0) {
            EXPECT_NE(second.err, "");
        }
    }
}

class ApplyListener : public SessionListener {
public:
    void MousePresence(bool, int) override {}
    void ArrivalNoticed(const DeviceIds&) override {}
    void MouseGone(const DeviceIds&) override {}
    void MouseRead(const FlowResult&, const std::optional<MouseReading>& reading) override
    {
        std::lock_guard lock(mutex);
        if (reading) generation = reading->generation;
        changed.notify_all();
    }
    void ApplyDone(const ApplyReport& report) override
    {
        std::lock_guard lock(mutex);
        outcome = report.outcome;
        changed.notify_all();
    }
    void Probed(bool, int) override {}
    void Waiting(bool) override {}
    void WatcherProblem(const std::string&) override {}

    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::uint64_t> generation;
    std::optional<ApplyOutcome> outcome;
};

// The window writes the whole block its pages show. A set that runs beside its Apply either
// comes first, and the window's block is then what the mouse holds, or after, and the mouse
// holds the window's block with the set's change; never the set's change over the block the set
// read before the window wrote, which would drop the settings the window said it had written.
TEST_F(Hold, ASetBesideTheWindowsApplyNeverUndoesIt)
{
    SimTransport transport(sim_.Socket());
    ApplyListener listener;
    MouseSession session(transport, SystemClock(), listener);
    session.Start();
    std::uint64_t generation = 0;
    {
        std::unique_lock lock(listener.mutex);
        ASSERT_TRUE(listener.changed.wait_for(lock, std::chrono::seconds(20),
                                              [&] { return listener.generation.has_value(); }));
        generation = *listener.generation;
    }
    constexpr int kTrials = 5;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        ProfileRecord shown = MouseRecord();
        const std::uint16_t cpi = static_cast<std::uint16_t>(2000 + 100 * trial);
        shown.cpiX[2] = shown.cpiY[2] = cpi;
        const SettingsBlock window = ProfileToBlock(shown);
        const std::string colour = trial % 2 == 0 ? "#405060" : "#605040";

        test::ProgramResult set;
        std::thread other([&] { set = Set({"colour", "1", colour}, "ctl"); });
        // The set has the mouse (at the least for its read) when the window presses Apply.
        ASSERT_TRUE(LockTaken());
        {
            std::lock_guard lock(listener.mutex);
            listener.outcome.reset();
        }
        session.Apply(shown, (sim_.Dir() / "window").string(), generation);
        other.join();
        {
            std::unique_lock lock(listener.mutex);
            ASSERT_TRUE(listener.changed.wait_for(lock, std::chrono::seconds(30),
                                                  [&] { return listener.outcome.has_value(); }));
            EXPECT_EQ(*listener.outcome, ApplyOutcome::kWritten);
        }
        ASSERT_EQ(set.status, 0) << set.err;
        ProfileRecord withSet = shown;
        withSet.cpiLedColour[0] =
            colour == "#405060" ? MakeColour(0x40, 0x50, 0x60) : MakeColour(0x60, 0x50, 0x40);
        const SettingsBlock onMouse = MouseBlock();
        EXPECT_TRUE(onMouse == window || onMouse == ProfileToBlock(withSet))
            << "the mouse holds cpi " << MouseRecord().cpiX[2] << " in step 3, the window wrote "
            << cpi;
    }
    session.Stop();
}

// Lock files in the socket's folder, which may be shared. Another user's is told in one
// sentence, at once, whether or not it is kept locked: not waited on and called busy, not
// skipped. Ours is taken (a looser one made by another tool of ours closed to others first),
// and our other program's turn is still waited for.
TEST_F(Hold, LockFilesNotOursAreToldNotWaitedOnNorSkipped)
{
    struct Case {
        const char* name;
        uid_t owner;
        mode_t mode;
        bool kept;  // locked by another open file
        int status;
        std::string err;
    };
    const std::string told = "vx7ctl: The lock file " + LockPath() +
                             " belongs to another user (uid 65534); nothing was sent to the "
                             "mouse.\n";
    const Case cases[] = {
        {"another user's, kept", kOtherUser, 0644, true, 1, told},
        {"another user's, private", kOtherUser, 0600, false, 1, told},
        {"ours, readable by others", ::geteuid(), 0644, false, 0, ""},
        {"ours, kept by our other program", ::geteuid(), 0600, true, 1,
         "vx7ctl: The mouse is busy with another program.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(LockPath());
        {
            std::ofstream(LockPath()) << "";
        }
        ASSERT_EQ(::chmod(LockPath().c_str(), c.mode), 0);
        ASSERT_EQ(::chown(LockPath().c_str(), c.owner, static_cast<gid_t>(-1)), 0);
        const int keeper = ::open(LockPath().c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(keeper, 0);
        if (c.kept) {
            ASSERT_EQ(::flock(keeper, LOCK_EX | LOCK_NB), 0);
        }
        const SettingsBlock before = MouseBlock();
        for (const auto& args : std::vector<std::vector<std::string>>{
                 {"show"}, {"set", "smoothing", "on", "--data", (sim_.Dir() / "d").string()}}) {
            SCOPED_TRACE(args.front());
            const auto r = Run(args, {"VX7_BUSY_WAIT_MS=200"});
            EXPECT_EQ(r.status, c.status) << r.err;
            EXPECT_EQ(r.err, c.err);
        }
        if (c.status != 0) {
            EXPECT_EQ(MouseBlock(), before);
        }
        if (c.owner == ::geteuid() && !c.kept) {
            struct stat st {};
            ASSERT_EQ(::stat(LockPath().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 077, 0u);
        }
        ::close(keeper);
        // Back to smoothing off for the next case.
        if (c.status == 0) {
            ASSERT_EQ(
                Run({"set", "smoothing", "off", "--data", (sim_.Dir() / "d").string()}).status, 0);
        }
    }
}

}  // namespace
}  // namespace vx7
