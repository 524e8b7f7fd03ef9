// The fault matrix: several programs on one mouse, stalled peers, links at the profile folder,
// hostile input files. Each case names the exit status, the message and the files left alone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <thread>

#include "sim_process.h"
#include "vx7/base/clock.h"
#include "vx7/device/hid_channel.h"
#include "vx7/device/mouse_commands.h"
#include "vx7/device/sim_protocol.h"
#include "vx7/device/sim_transport.h"

namespace vx7 {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs vx7ctl and the emulator as real processes, beside channels inside the test, under
// contention, stalled connections, linked folders and unusable input. Most tests start a
// SimProcess and hand its EnvEntry to the programs they run, so that both sides talk to the same
// emulator. They then compare exit status and exact messages, and use dump-block, flash-stats or
// file contents to show what changed. Channels in the test take a FakeClock, while process limits
// and thread sleeps run in real time.
const std::string kCtl = std::string(VX7_BUILD_DIR) + "/opt/vx7/vx7ctl";

// Byte i is i * 7 + k * 31 + 1 modulo 256, so block 1 starts 32, 39, 46 and block 2 starts 63, 70,
// 77. The block depends on k alone, which lets a child process and its parent build the same one
// separately.
SettingsBlock PatternBlock(int k)
{
    SettingsBlock b{};
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7 + k * 31 + 1);
    return b;
}

// Binary mode keeps block bytes as they are. The stream closes on return, so a program started
// next sees the whole file.
void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Reads until the end instead of asking for the size, which matters for /proc files that report
// size 0. A file that cannot be opened reads as an empty string, so callers that care about
// existence check it separately.
std::string ReadFile(const fs::path& path)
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
    // Real time, not the fake clock. The deadline is checked between rounds, and running out of
    // time ends the child early with status 0, not as a failure.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (int r = 0; r < rounds && std::chrono::steady_clock::now() < deadline; ++r) {
        if (writer > 0 && WriteMouseBlock(channel, PatternBlock(writer), 0) == SequenceResult::Ok) {
            // Success means the mouse took it; nothing else to see here.
        }
        SettingsBlock block{};
        // A read that fails or finds the mouse busy claims nothing, so the round is passed over.
        // The rule binds only sequences that report Ok.
        if (ReadMouseBlock(channel, block) != SequenceResult::Ok) continue;
        bool known = false;
        // Whole blocks are compared. A block made half of writer 1's bytes and half of writer 2's
        // matches neither and counts as one nobody wrote.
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
        // This channel goes out of scope before the forks, so the children do not inherit it.
        SimTransport t(sim.Socket());
        FakeClock clock;
        HidChannel ch(t, clock);
        SettingsBlock initial{};
        ASSERT_EQ(ReadMouseBlock(ch, initial), SequenceResult::Ok);
        // A reader may run before the first write, so the block the emulator starts with is valid
        // too.
        valid.push_back(initial);
    }
    constexpr int kWriters = 2;
    constexpr int kReaders = 2;
    constexpr int kRounds = 80;
    // The list must be complete before the first fork, because each child works on its own copy.
    for (int w = 1; w <= kWriters; ++w) valid.push_back(PatternBlock(w));

    std::vector<pid_t> children;
    for (int c = 0; c < kWriters + kReaders; ++c) {
        const pid_t pid = ::fork();
        // Children 0 and 1 become writers 1 and 2; children 2 and 3 get writer 0 and only read.
        // _exit skips destructors and exit handlers, so a child neither destroys the inherited
        // SimProcess nor continues the parent's test run.
        if (pid == 0) _exit(ChildRounds(sim.Socket(), c < kWriters ? c + 1 : 0, kRounds, valid));
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // WEXITSTATUS means something only after a normal exit, so a child killed by a signal is
        // caught by the first half of the condition.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    }
}

using test::ForeignHold;

TEST(OneMouseManyPrograms, ASequenceWaitsForTheOtherProgramThenSaysBusy)
{
    test::SimProcess sim;
    ASSERT_TRUE(sim.Running());
    const fs::path blockFile = sim.Dir() / "block.bin";
    const SettingsBlock written = PatternBlock(5);
    WriteFile(blockFile, std::string(written.begin(), written.end()));
    // Taken before anyone holds the mouse. Later dumps are compared with it to tell whether a
    // write got through.
    const std::string before = sim.Ctl("dump-block");

    {
        // Another program holds the mouse past the wait: nothing reaches the mouse.
        ForeignHold hold(sim.Socket());
        // Without a confirmed hold the Busy result below would prove nothing.
        ASSERT_TRUE(hold.Locked());
        SimTransport t(sim.Socket());
        FakeClock clock;
        HidChannel ch(t, clock);
        // Shortens this channel's wait only. The vx7ctl run further down keeps its own.
        ch.SetBusyWait(200ms);
        EXPECT_EQ(WriteMouseBlock(ch, written, 0), SequenceResult::Busy);
        EXPECT_TRUE(ch.MouseBusy());
        EXPECT_EQ(sim.Ctl("dump-block"), before);

        // Opening the handle between sequences sends nothing: it neither waits nor says busy.
        HidChannel window(t, clock);
        window.SetBusyWait(200ms);
        {
            // The handle lock lasts just for the open and is gone before LockAccess is tried
            // below.
            auto handle = window.LockHandle();
            EXPECT_EQ(window.OpenHidDevice(kVendorId, kProductIdNormal), 1);
        }
        EXPECT_FALSE(window.MouseBusy());
        // Access is what the other program holds. Failing to get it here shows the hold was still
        // in place while the open above succeeded.
        EXPECT_FALSE(window.LockAccess().Held());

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
        // RunProgram blocks this thread until vx7ctl ends, so the release needs a thread of its
        // own. It uses hold by reference and must be joined before hold goes out of scope.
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

// ---------------------------------------------------------------------------------------------
// Stalled peers.

int RawClient(const std::string& socket)
{
    // Connects without any greeting, so the test decides what is sent. The caller owns the
    // returned descriptor; a failed connection gives -1.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The extra byte copies the terminating zero. The path and that zero must fit in sun_path,
    // which holds 108 bytes on Linux.
    std::memcpy(addr.sun_path, socket.c_str(), socket.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Processor time the process has used, in clock ticks.
long CpuTicks(int pid)
{
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The second field is the program's name in parentheses and may itself contain spaces or
    // parentheses, so counting starts after the last closing one.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    // Skipping the parenthesis and the space after it lands on field 3, the process state, which
    // is why the loop counts from 3. Fields 14 and 15 are user and system time.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

TEST(StalledPeers, AClientThatNeverReadsIsDroppedAndTheOthersAreServed)
{
    test::SimProcess sim;
    ASSERT_TRUE(sim.Running());
    const int fd = RawClient(sim.Socket());
    ASSERT_GE(fd, 0);
    // If the emulator stopped reading but kept the connection, a send would block for good. After
    // three seconds it fails with EAGAIN instead, which the errno check below does not accept.
    const timeval tv{3, 0};
    ASSERT_EQ(::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv), 0);
    // Requests with long answers, never reading one: the emulator must drop us, not wait.
    auto hello = sim::Writer(sim::Op::Hello).U16(sim::kProtocolVersion).Frame();
    auto dump = sim::Writer(sim::Op::Control).Str("dump-block").Frame();
    ASSERT_TRUE(sim::SendAll(fd, hello));
    int sendErrno = 0;
    // The unread answers pile up until the connection's buffers are full. The bound ends the loop
    // if the emulator never drops the client; sendErrno then stays 0 and the check fails.
    for (int i = 0; i < 20000; ++i) {
        if (!sim::SendAll(fd, dump)) {
            // Saved at once, because later calls may overwrite errno.
            sendErrno = errno;
            break;
        }
    }
    // Both errors mean the other end has closed: EPIPE for sending to a closed peer, ECONNRESET
    // when it closed with data still unread.
    EXPECT_TRUE(sendErrno == EPIPE || sendErrno == ECONNRESET) << std::strerror(sendErrno);

    // Everybody else goes on.
    auto r = test::RunProgram({kCtl, "block", "read"}, {sim.EnvEntry()}, 20);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, sim.Ctl("dump-block"));
    ::close(fd);
}

TEST(StalledPeers, ASilentEmulatorIsATransferErrorNotAHang)
{
    test::SimProcess sim;
    ASSERT_TRUE(sim.Running());
    SimTransport transport(sim.Socket());
    FakeClock clock;
    HidChannel channel(transport, clock);
    SettingsBlock block{};
    // Opens the handle and proves the emulator was answering before it is stopped.
    ASSERT_EQ(ReadMouseBlock(channel, block), SequenceResult::Ok);

    // Stopped mid-conversation: the open handle's next transfer gives up, and the programs
    // started meanwhile say so in one sentence and end. All wait at once, to keep this short.
    ASSERT_EQ(::kill(sim.Pid(), SIGSTOP), 0);
    struct Case {
        std::vector<std::string> argv;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{kCtl, "block", "read"}, "vx7ctl: No VX7 mouse was found.\n"},
        {{VX7_SIM_BINARY, "ctl", "--socket", sim.Socket(), "dump-block"},
         "vx7-sim: no emulator answers on " + sim.Socket() + ".\n"},
    };
    // Declared after cases on purpose: the tasks refer to its elements, and a future from
    // std::async waits for its task when destroyed, so cases outlives every run even if the test
    // leaves early.
    std::vector<std::future<test::ProgramResult>> runs;
    for (const auto& c : cases)
        runs.push_back(std::async(std::launch::async,
                                  [&] { return test::RunProgram(c.argv, {sim.EnvEntry()}, 30); }));

    // It returns (a hang would never get here) with the transfer's failure.
    std::uint8_t status = 0;
    EXPECT_EQ(ReadMouseStatus(channel, status), kCommandFailed);
    EXPECT_EQ(channel.LastError(), TransferError::NotConnected);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto r = runs[i].get();
        EXPECT_EQ(r.status, 1) << cases[i].argv[1];
        EXPECT_EQ(r.err, cases[i].err);
    }
    // A stopped process does not act on SIGTERM until it continues, so it is woken before sim is
    // destroyed.
    ASSERT_EQ(::kill(sim.Pid(), SIGCONT), 0);
}

TEST(StalledPeers, OutOfDescriptorsTheEmulatorRestsAndRecovers)
{
    test::TempDir dir;
    const std::string socket = (dir.Path() / "vx7.sock").string();
    // Forked by hand because the descriptor limit has to be set between fork and exec, where it
    // applies to the emulator and not to the test.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 1);
        // Soft and hard limit are both 32, and the standard streams and the emulator's own sockets
        // count towards it.
        rlimit limit{32, 32};
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::execl(VX7_SIM_BINARY, VX7_SIM_BINARY, "--socket", socket.c_str(), nullptr);
        // Reached only if exec failed. No socket appears then, and the connection loop below runs
        // out.
        _exit(127);
    }
    int first = -1;
    // The emulator needs a moment to create its socket; 500 tries with 10 ms pauses allow about
    // five seconds.
    for (int i = 0; i < 500 && first < 0; ++i) {
        first = ConnectToSimulator(socket);
        if (first < 0) std::this_thread::sleep_for(10ms);
    }
    ASSERT_GE(first, 0);

    // More idle clients than the emulator has descriptors for.
    std::vector<int> idle{first};
    int refused = 0;
    for (int i = 0; i < 40; ++i) {
        const int fd = ConnectToSimulator(socket);
        if (fd >= 0)
            idle.push_back(fd);
        else
            ++refused;
    }
    EXPECT_GT(refused, 0);

    // Full, it neither spins nor leaves a newcomer waiting: the newcomer's connection is closed
    // (or refused), not left to run into its reply timeout.
    const long before = CpuTicks(pid);
    EXPECT_LT(ConnectToSimulator(socket), 0);
    {
        // A negative result from ConnectToSimulator does not tell a closed connection from a reply
        // timeout. A bare socket does: recv returns 0 or ECONNRESET on closing and EAGAIN on a
        // timeout.
        const int raw = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socket.c_str(), socket.size() + 1);
        if (::connect(raw, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            // Far longer than a newcomer should have to wait, so an end within it comes from the
            // emulator and not from this limit.
            const timeval generous{120, 0};
            ::setsockopt(raw, SOL_SOCKET, SO_RCVTIMEO, &generous, sizeof generous);
            char byte = 0;
            const ssize_t got = ::recv(raw, &byte, 1, 0);
            // Copied before the expectation and its message run, since they may change errno.
            const int error = errno;
            EXPECT_TRUE(got == 0 || (got < 0 && error == ECONNRESET))
                << "the newcomer was left waiting: " << got << " " << std::strerror(error);
        }
        ::close(raw);
    }
    std::this_thread::sleep_for(1s);
    // At the usual 100 ticks a second, 30 ticks are 0.3 seconds. A process spinning through the
    // one-second sleep would use about 100.
    EXPECT_LT(CpuTicks(pid) - before, 30) << "the emulator spun while full";

    // Room again: served again.
    for (int fd : idle) ::close(fd);
    int again = -1;
    // The emulator first has to notice the closed connections, so the new one is tried for about
    // two seconds.
    for (int i = 0; i < 100 && again < 0; ++i) {
        again = ConnectToSimulator(socket);
        if (again < 0) std::this_thread::sleep_for(20ms);
    }
    EXPECT_GE(again, 0);
    if (again >= 0) ::close(again);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// ---------------------------------------------------------------------------------------------
// Links at the profile folder.

TEST(LinkedProfileFolder, ASaveThroughALinkDeletesOnlyOurFiles)
{
    test::SimProcess sim;
    ASSERT_TRUE(sim.Running());
    struct Case {
        std::string
            linkAt;  // "" for a real folder; else the folder (under the data folder) that is a link
        bool foreignKept;
    };
    const std::vector<Case> cases = {
        {"", false},  // our own folder: cleared down to the two files, as always
        {"Quorvex", true},
        {"Quorvex/VX7", true},
        {"Quorvex/VX7/Profiles", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("link at " + (c.linkAt.empty() ? std::string("nothing") : c.linkAt));
        test::TempDir root;
        const fs::path data = root.Path() / "data";
        // A second folder under the same temporary root plays the part of the other disk; what
        // matters is that the link leads out of the data folder.
        const fs::path other = root.Path() / "other-disk";
        const fs::path profiles = data / "Quorvex/VX7/Profiles";
        fs::create_directories(data);
        fs::create_directories(other);
        fs::path realProfiles = profiles;
        if (!c.linkAt.empty()) {
            // The link's target holds the rest of the path below it.
            const fs::path below = fs::relative(profiles, data / c.linkAt);
            // With the link at Quorvex/VX7, below is Profiles and the real folder is
            // other-disk/Profiles. With the link at Profiles itself, below is "." and the real
            // folder is other-disk, so beside.txt then lies right among the profiles.
            realProfiles = (other / below).lexically_normal();
            // Creates the parents together with the last folder, then removes that empty folder so
            // the link can take its name.
            fs::create_directories(data / c.linkAt);
            fs::remove(data / c.linkAt);
            fs::create_directories(realProfiles);
            fs::create_directory_symlink(other, data / c.linkAt);
        } else {
            fs::create_directories(realProfiles);
        }
        // The old profile and the leftover temporary file must go in every case. The notes and the
        // photo show whether the save also clears what it did not write, including inside
        // subfolders.
        WriteFile(realProfiles / "old.profile", "stale");
        WriteFile(realProfiles / ".vx7-0123456789ab.tmp", "left by a crash");
        WriteFile(realProfiles / "notes.txt", "the user's");
        fs::create_directories(realProfiles / "photos");
        WriteFile(realProfiles / "photos/cat.jpg", "the user's too");
        WriteFile(other / "beside.txt", "beside the folder");

        auto r = test::RunProgram({kCtl, "apply", "--data", data.string()}, {sim.EnvEntry()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::is_regular_file(realProfiles / "pfList.dat"));
        EXPECT_FALSE(fs::exists(realProfiles / "old.profile"));
        EXPECT_FALSE(fs::exists(realProfiles / ".vx7-0123456789ab.tmp"));
        EXPECT_EQ(fs::exists(realProfiles / "notes.txt"), c.foreignKept);
        EXPECT_EQ(fs::exists(realProfiles / "photos/cat.jpg"), c.foreignKept);
        if (c.foreignKept) {
            EXPECT_EQ(ReadFile(realProfiles / "notes.txt"), "the user's");
        }
        EXPECT_EQ(ReadFile(other / "beside.txt"), "beside the folder");
        int ours = 0;
        // old.profile is already known to be gone, so the one profile left is the one this apply
        // wrote.
        for (const auto& e : fs::directory_iterator(realProfiles))
            ours += e.path().extension() == ".profile" ? 1 : 0;
        EXPECT_EQ(ours, 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Hostile input files and planted links.

class HostileInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Running());
        // Opening a FIFO for reading blocks while nobody writes to it, so a program that opened it
        // like an ordinary file would hang until the run's limit.
        ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
        fs::create_directory(Path("folder"));
        // Serves as the target of a link that must not be written through and, in other tests, as
        // a parent path under which nothing can be created because it is a file.
        WriteFile(Path("victim"), "precious");
    }
    std::string Path(const std::string& name) const { return (sim.Dir() / name).string(); }
    test::ProgramResult Ctl(std::vector<std::string> args)
    {
        // RunProgram expects the program itself as the first argument. The list is taken by value,
        // so the caller's case stays unchanged for its failure message.
        args.insert(args.begin(), kCtl);
        return test::RunProgram(args, {sim.EnvEntry()}, 30);
    }
    test::SimProcess sim;
};

TEST_F(HostileInput, FilesThatAreNoFilesOrTooLargeGetOneSentence)
{
    // A deep JSON value, then more keys; a key given twice; a huge unknown key with escapes.
    WriteFile(Path("deep.json"), "{\"name\": " + std::string(150000, '[') +
                                     std::string(150000, ']') + ", \"setting22\": 1}");
    WriteFile(Path("twice.json"), "{\"name\": \"a\", \"name\": \"b\"}");
    // The JSON escape decodes to a real ESC byte in a key of over a million characters. The
    // expected message quotes 80 characters of escaped text: 8 for \x1b[31m and 72 of the k's,
    // then dots.
    WriteFile(Path("huge-key.json"), "{\"\\u001b[31m" + std::string(1 << 20, 'k') + "\": 1}");
    // 16 << 20 is 16777216, so this file is one byte over the limit named in the message.
    WriteFile(Path("big.profile"), std::string((16 << 20) + 1, 'x'));

    struct Case {
        std::vector<std::string> args;
        std::string err;  // the whole of stderr
    };
    const std::string notRegular = ": cannot open: it is not a regular file.\n";
    const std::vector<Case> cases = {
        {{"firmware", "check", Path("fifo")}, "vx7ctl: " + Path("fifo") + notRegular},
        {{"firmware", "check", "/dev/zero"}, "vx7ctl: /dev/zero" + notRegular},
        {{"firmware", "check", Path("folder")},
         "vx7ctl: " + Path("folder") + ": cannot open: it is a folder.\n"},
        {{"firmware", "pack", "--name", "n", Path("fifo"), Path("out.bin")},
         "vx7ctl: " + Path("fifo") + notRegular},
        {{"firmware", "pack", "--name", "n", "/dev/zero", Path("out.bin")},
         "vx7ctl: /dev/zero" + notRegular},
        {{"block", "write", Path("fifo")},
         "vx7ctl: Cannot open " + Path("fifo") + ": it is not a regular file.\n"},
        {{"block", "write", "/dev/zero"},
         "vx7ctl: Cannot open /dev/zero: it is not a regular file.\n"},
        {{"block", "write", Path("folder")},
         "vx7ctl: Cannot open " + Path("folder") + ": it is a folder.\n"},
        {{"profile", "show", Path("folder")},
         "vx7ctl: Cannot open " + Path("folder") + ": it is a folder.\n"},
        {{"profile", "show", Path("big.profile")},
         "vx7ctl: Cannot read " + Path("big.profile") + ": it is larger than 16777216 bytes.\n"},
        {{"profile", "import", Path("fifo"), Path("out.profile")},
         "vx7ctl: Cannot open " + Path("fifo") + ": it is not a regular file.\n"},
        {{"profile", "import", Path("deep.json"), Path("out.profile")},
         "vx7ctl: Cannot import " + Path("deep.json") +
             ": the JSON text nests deeper than a profile.\n"},
        {{"profile", "import", Path("twice.json"), Path("out.profile")},
         "vx7ctl: Cannot import " + Path("twice.json") + ": the key \"name\" is given twice.\n"},
        {{"profile", "import", Path("huge-key.json"), Path("out.profile")},
         "vx7ctl: Cannot import " + Path("huge-key.json") + ": unknown key \"\\x1b[31m" +
             std::string(72, 'k') + "...\".\n"},
    };
    // Three of the cases are block writes, so the emulator's block is compared once after all of
    // them to show that none reached the mouse.
    const std::string block = sim.Ctl("dump-block");
    for (const auto& c : cases) {
        auto r = Ctl(c.args);
        EXPECT_EQ(r.status, 1) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(r.err, c.err);
        // Checked after every case: refused input must not leave an output file behind, not even a
        // partial one.
        EXPECT_FALSE(fs::exists(Path("out.bin")));
        EXPECT_FALSE(fs::exists(Path("out.profile")));
    }
    EXPECT_EQ(sim.Ctl("dump-block"), block);
}

TEST_F(HostileInput, AnUpdateTakesItsImageOnlyFromItsOwnFolder)
{
    const fs::path dir = sim.Dir() / "update";
    fs::create_directories(dir);
    fs::create_directories(sim.Dir() / "outside");
    WriteFile(Path("payload.bin"), std::string(2048, 'p'));
    // Packed properly by vx7ctl itself, so the image's location is the only reason left for
    // refusing it.
    ASSERT_EQ(
        Ctl({"firmware", "pack", "--name", "x", Path("payload.bin"), Path("outside/x_V1.10.bin")})
            .status,
        0);
    // This name passes the own-folder rule, so the refusal has to come from opening the file.
    // fw_V1.10.bin in the cases below is never created and tests the missing file.
    ASSERT_EQ(::mkfifo((dir / "fifo_V1.10.bin").c_str(), 0600), 0);

    struct Case {
        std::string name;
        std::string err;
    };
    const std::string d = dir.string();
    const std::vector<Case> cases = {
        {"../outside/x_V1.10.bin",
         "vx7ctl: The firmware settings file " + d +
             "/config.ini cannot be used: its Name is not the name of a file in its own folder.\n"},
        {"fw_V1.10.bin",
         "vx7ctl: Unable open firmware file " + d + "/fw_V1.10.bin: no such file or directory.\n"},
        {"fifo_V1.10.bin",
         "vx7ctl: Unable open firmware file " + d + "/fifo_V1.10.bin: it is not a regular file.\n"},
    };
    for (const auto& c : cases) {
        WriteFile(dir / "config.ini", "[VX7]\nVersion=V1.10\nName=" + c.name + "\n");
        auto r = Ctl({"firmware", "update", "--dir", d});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, c.err);
    }
    // All counters are still zero after the three attempts, so each was refused before any
    // flashing began.
    EXPECT_EQ(sim.Ctl("flash-stats"), "begins=0 writes=0 reads=0 finishes=0 firmware=valid");
}

// Text that would steer a terminal: clear the screen, retitle the window, ring, return to the
// line's start, delete, and the one-byte CSI of C1.
const std::string kSteering =
    "\x1b[2J\x1b]2;pwned\x07\r\x7f\xc2\x9b"
    "31m";

// Printable ASCII and line ends only: every steering byte above came out escaped.
bool SafeForATerminal(const std::string& text)
{
    // The cast matters where char is signed: 0x9B would be negative there, and the range check
    // should see it as 155. Tab, carriage return and DEL count as unprintable here, and an empty
    // text passes.
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '\n' || (byte >= 0x20 && byte < 0x7F);
    });
}

TEST_F(HostileInput, EveryMessageQuotingOutsideTextEscapesControlCharacters)
{
    // config.ini's Version and Name, as a file gives them (a line ends at CR, so none here).
    const std::string fromFile = "\x1b[2J\x1b]2;pwned\x07\x7f\xc2\x9b";
    const fs::path dir = sim.Dir() / "update";
    fs::create_directories(dir);
    WriteFile(dir / "config.ini",
              "[VX7]\nVersion=1" + fromFile + "\nName=V1" + fromFile + ".bin\n");
    WriteFile(Path("payload.bin"), std::string(100, 'p'));
    // No such file exists. The path is used for its name, which the error message has to quote.
    const std::string steering = Path(kSteering);
    // victim is a regular file, so nothing can be created below it and each command given this
    // output path or data folder must fail and name it.
    const std::string underAFile = Path("victim/" + kSteering);

    // The steering text goes in by each route a message may quote: config.ini values, input and
    // output paths, setting names and values, both sides of a key combination, and options.
    const std::vector<std::vector<std::string>> cases = {
        {"firmware", "update", "--dir", dir.string()},
        {"firmware", "check", steering},
        {"firmware", "pack", "--name", "n", steering, Path("out.bin")},
        {"firmware", "pack", "--name", "n", Path("payload.bin"), underAFile},
        {"block", "write", steering},
        {"profile", "show", steering},
        {"profile", "new", underAFile},
        {"profile", "import", steering, Path("out.profile")},
        {"profile", "export", steering, Path("out.json")},
        {"set", "cpi", "1", kSteering},
        {"set", "colour", "1", kSteering},
        {"set", kSteering, "1"},
        {"set", "button", "3", kSteering},
        {"set", "button", "3", "ctrl+" + kSteering},
        {"set", "button", "3", kSteering + "+a"},
        {"set", "smoothing", "on", "--data", underAFile},
        {"show", kSteering},
        {"show", "--" + kSteering},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + (args.size() > 1 ? args[1] : ""));
        const auto r = Ctl(args);
        EXPECT_NE(r.status, 0);
        EXPECT_TRUE(SafeForATerminal(r.out)) << r.out;
        EXPECT_TRUE(SafeForATerminal(r.err)) << r.err;
        // The text is still there to read, escaped.
        EXPECT_NE((r.out + r.err).find("\\x1b[2J\\x1b]2;pwned\\x07"), std::string::npos)
            << r.out << r.err;
    }
    // Runs the first case again for its exact wording, so it has to come before config.ini is
    // rewritten below.
    const auto update = Ctl(cases.front());
    EXPECT_EQ(update.out.substr(0, update.out.find('\n')),
              "Latest firmware version: 1\\x1b[2J\\x1b]2;pwned\\x07\\x7f\\xc2\\x9b");
    // Such a Version is no version the mouse can report: refused, quoted escaped.
    EXPECT_EQ(update.err, "vx7ctl: The firmware settings file " + dir.string() +
                              "/config.ini cannot be used: its Version "
                              "\"1\\x1b[2J\\x1b]2;pwned\\x07\\x7f\\xc2\\x9b\" is not a version "
                              "number the mouse can report, such as 1.10 or V1.10.\n");
    // The Name alone carrying it reaches the image's sentence, quoted escaped too.
    WriteFile(dir / "config.ini", "[VX7]\nVersion=1.10\nName=V1.10" + fromFile + ".bin\n");
    // Version is acceptable now, so the update gets as far as opening the image, and the message
    // quotes the Name as part of a path.
    const auto named = Ctl(cases.front());
    EXPECT_NE(named.status, 0);
    EXPECT_TRUE(SafeForATerminal(named.out + named.err)) << named.out << named.err;
    EXPECT_EQ(named.err, "vx7ctl: Unable open firmware file " + dir.string() +
                             "/V1.10\\x1b[2J\\x1b]2;pwned\\x07\\x7f\\xc2\\x9b.bin: no such "
                             "file or directory.\n");
}

TEST_F(HostileInput, OutputFilesReplaceLinksInsteadOfWritingThroughThem)
{
    WriteFile(Path("payload.bin"), std::string(100, 'p'));
    // Opening out.bin for writing in the ordinary way would follow the link and overwrite victim.
    fs::create_symlink(Path("victim"), Path("out.bin"));
    auto r = Ctl({"firmware", "pack", "--name", "n", Path("payload.bin"), Path("out.bin")});
    EXPECT_EQ(r.status, 0) << r.err;
    // symlink_status looks at the entry itself. Asking about the path directly would follow a link
    // to victim and report a regular file even if the link were still there.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Path("out.bin"))));
    // The 100 payload bytes plus 40 that packing adds.
    EXPECT_EQ(fs::file_size(Path("out.bin")), 140u);
    EXPECT_EQ(ReadFile(Path("victim")), "precious");

    // The emulator's state file: links at its name and at the old temporary name stay unused.
    test::TempDir state;
    const fs::path stateFile = state.Path() / "state";
    WriteFile(state.Path() / "victim", "precious");
    fs::create_symlink(state.Path() / "victim", state.Path() / "state.tmp");
    {
        // The inner scope destroys this emulator before its state file and folder are examined.
        test::SimProcess stateful({"--state", stateFile.string()});
        ASSERT_TRUE(stateful.Running());
        // A block write gives the emulator a change to record, so the later search for "block="
        // has something to find.
        const SettingsBlock written = PatternBlock(9);
        WriteFile(state.Path() / "block.bin", std::string(written.begin(), written.end()));
        auto w = test::RunProgram({kCtl, "block", "write", (state.Path() / "block.bin").string()},
                                  {stateful.EnvEntry()}, 30);
        EXPECT_EQ(w.status, 0) << w.err;
    }
    EXPECT_EQ(ReadFile(state.Path() / "victim"), "precious");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(stateFile)));
    EXPECT_NE(ReadFile(stateFile).find("block="), std::string::npos);
    // A finished save leaves no temporary file beside the state file.
    for (const auto& e : fs::directory_iterator(state.Path()))
        EXPECT_FALSE(e.path().filename().string().starts_with(".vx7-")) << e.path();
}

}  // namespace
}  // namespace vx7
