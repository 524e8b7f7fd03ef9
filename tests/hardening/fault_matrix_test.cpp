// The fault matrix: several programs on one mouse, stalled peers, links at the profile folder,
// hostile input files. Each case names the exit status, the message and the files left alone.

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

#include "sim_process.h"
#include "vx7/device/clock.h"
#include "vx7/device/hid_channel.h"
#include "vx7/device/mouse_commands.h"
#include "vx7/device/sim_transport.h"

namespace vx7 {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kCtl = std::string(VX7_BUILD_DIR) + "/opt/vx7/vx7ctl";

SettingsBlock PatternBlock(int k)
{
    SettingsBlock b{};
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7 + k * 31 + 1);
    return b;
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

[[maybe_unused]] std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---------------------------------------------------------------------------------------------
// One mouse, several programs.

// A child process's rounds: writers apply their own block and read back, readers read. Any
// sequence that reports success must have moved a block that somebody wrote. Exit status 0
// when every round kept that rule, 3 when one broke it.
int ChildRounds(const std::string& socket, int writer, int rounds,
                const std::vector<SettingsBlock>& valid)
{
    SimTransport transport(socket);
    FakeClock clock;  // the emulator answers at once; waits would only slow the race down
    HidChannel channel(transport, clock);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (int r = 0; r < rounds && std::chrono::steady_clock::now() < deadline; ++r) {
        if (writer > 0 && WriteMouseBlock(channel, PatternBlock(writer), 0) == SequenceResult::Ok) {
            // Success means the mouse took it; nothing else to see here.
        }
        SettingsBlock block{};
        if (ReadMouseBlock(channel, block) != SequenceResult::Ok) continue;
        bool known = false;
        for (const auto& v : valid) known = known || v == block;
        if (!known) {
            std::fprintf(stderr, "round %d: a block nobody wrote (%02x %02x %02x ...)\n", r,
                         block[0], block[1], block[2]);
            return 3;
        }
    }
    return 0;
}

TEST(OneMouseManyPrograms, ConcurrentAppliesAndReadsNeverReportAForeignBlock)
{
    test::SimProcess sim;
    ASSERT_TRUE(sim.Running());
    std::vector<SettingsBlock> valid;
    {
        SimTransport t(sim.Socket());
        FakeClock clock;
        HidChannel ch(t, clock);
        SettingsBlock initial{};
        ASSERT_EQ(ReadMouseBlock(ch, initial), SequenceResult::Ok);
        valid.push_back(initial);
    }
    constexpr int kWriters = 2;
    constexpr int kReaders = 2;
    constexpr int kRounds = 80;
    for (int w = 1; w <= kWriters; ++w) valid.push_back(PatternBlock(w));

    std::vector<pid_t> children;
    for (int c = 0; c < kWriters + kReaders; ++c) {
        const pid_t pid = ::fork();
        if (pid == 0) _exit(ChildRounds(sim.Socket(), c < kWriters ? c + 1 : 0, kRounds, valid));
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    }
}

// Holds the emulator's lock the way another program would, until destroyed.
class ForeignHold {
public:
    explicit ForeignHold(const std::string& socket)
    {
        fd_ = ::open(SimulatorLockPath(socket).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~ForeignHold() { Release(); }
    void Release()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    [[nodiscard]] bool Locked() const { return locked_; }

private:
    int fd_ = -1;
    bool locked_ = false;
};

TEST(OneMouseManyPrograms, ASequenceWaitsForTheOtherProgramThenSaysBusy)
{
    test::SimProcess sim;
    ASSERT_TRUE(sim.Running());
    const fs::path blockFile = sim.Dir() / "block.bin";
    const SettingsBlock written = PatternBlock(5);
    WriteFile(blockFile, std::string(written.begin(), written.end()));
    const std::string before = sim.Ctl("dump-block");

    {
        // Another program holds the mouse past the wait: nothing reaches the mouse.
        ForeignHold hold(sim.Socket());
        ASSERT_TRUE(hold.Locked());
        SimTransport t(sim.Socket());
        FakeClock clock;
        HidChannel ch(t, clock);
        ch.SetBusyWait(200ms);
        EXPECT_EQ(WriteMouseBlock(ch, written, 0), SequenceResult::Busy);
        EXPECT_TRUE(ch.MouseBusy());
        EXPECT_EQ(sim.Ctl("dump-block"), before);

        // vx7ctl waits its full time, then one sentence.
        auto r = test::RunProgram({kCtl, "block", "write", blockFile.string()}, {sim.EnvEntry()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "vx7ctl: The mouse is busy with another program.\n");
        EXPECT_EQ(sim.Ctl("dump-block"), before);
    }
    {
        // Another program lets go in time: the sequence waits and then runs.
        ForeignHold hold(sim.Socket());
        ASSERT_TRUE(hold.Locked());
        std::thread release([&] {
            std::this_thread::sleep_for(300ms);
            hold.Release();
        });
        auto r = test::RunProgram({kCtl, "block", "write", blockFile.string()}, {sim.EnvEntry()});
        release.join();
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(sim.Ctl("dump-block"), before);
    }
}

}  // namespace
}  // namespace vx7
