// hidraw enumeration over a fake sysfs tree with real report descriptors, the descriptor
// parser, and the errno table.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

#include "fake_sysfs.h"
#include "sim_process.h"
#include "vx7/device/hid_channel.h"
#include "vx7/device/hidraw_transport.h"
#include "vx7/device/mouse_commands.h"
#include "vx7/device/report_descriptor.h"

namespace vx7 {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::FakeSysfs;

// A boot mouse: generic desktop / mouse, a physical pointer collection inside.
const Bytes kMouse = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19,
                      0x01, 0x29, 0x05, 0x15, 0x00, 0x25, 0x01, 0x95, 0x05, 0x75, 0x01, 0x81, 0x02,
                      0x95, 0x01, 0x75, 0x03, 0x81, 0x01, 0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x09,
                      0x38, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x03, 0x81, 0x06, 0xC0, 0xC0};
// A keyboard collection (body shortened to one input item).
const Bytes kKeyboard = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7,
                         0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0xC0};
// The vendor collection with the two feature reports.
const Bytes kVendor = {0x06, 0x01, 0xFF, 0x09, 0x02, 0xA1, 0x01, 0x85, 0xA1, 0x09, 0x01,
                       0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x3F, 0xB1, 0x02,
                       0x85, 0xA0, 0x09, 0x02, 0x96, 0x10, 0x04, 0xB1, 0x02, 0xC0};

// A consumer-control collection (volume keys), as gaming mice put beside the vendor one.
const Bytes kConsumer = {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x19,
                         0x00, 0x2A, 0x3C, 0x02, 0x15, 0x00, 0x26, 0x3C, 0x02,
                         0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0};
// The vendor usage only on a collection nested inside a vendor collection of another usage.
const Bytes kNestedVendor = {0x06, 0x01, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x09, 0x02, 0xA1, 0x02, 0x85,
                             0xA1, 0x09, 0x01, 0x75, 0x08, 0x95, 0x3F, 0xB1, 0x02, 0xC0, 0xC0};

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(ReportDescriptor, TopLevelCollectionsInOrder)
{
    struct Case {
        const char* name;
        Bytes data;
        std::vector<std::pair<int, int>> expected;
    };
    const Bytes longItem = {0xFE, 0x03, 0x10, 0xAA, 0xBB, 0xCC};
    const Bytes extendedUsage = {0x0B, 0x02, 0x00, 0x01, 0xFF, 0xA1, 0x01, 0xC0};
    const Bytes pushPop = {0x05, 0x01, 0xA4, 0x06, 0x01, 0xFF, 0xB4, 0x09, 0x02, 0xA1, 0x01, 0xC0};
    const std::vector<Case> cases = {
        {"mouse", kMouse, {{0x0001, 0x0002}}},
        {"vendor", kVendor, {{0xFF01, 0x0002}}},
        {"three collections", Concat({kMouse, kKeyboard, kVendor}), {{1, 2}, {1, 6}, {0xFF01, 2}}},
        {"long item skipped", Concat({longItem, kVendor}), {{0xFF01, 2}}},
        {"usage with its own page", extendedUsage, {{0xFF01, 2}}},
        {"push and pop restore the page", pushPop, {{0x0001, 2}}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = ParseTopLevelCollections(c.data);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].usagePage, c.expected[i].first);
            EXPECT_EQ(got[i].usage, c.expected[i].second);
        }
    }
}

TEST(ReportDescriptor, TruncatedDataNeverReadsPastTheEnd)
{
    // Every prefix of a valid descriptor, copied into an exactly sized buffer so that the
    // sanitizers catch any read beyond it.
    const Bytes full = Concat({kMouse, {0xFE, 0x05, 0x10, 1, 2, 3, 4, 5}, kVendor});
    for (std::size_t n = 0; n <= full.size(); ++n) {
        auto exact = std::make_unique<std::uint8_t[]>(n == 0 ? 1 : n);
        std::copy_n(full.begin(), n, exact.get());
        auto got = ParseTopLevelCollections(std::span(exact.get(), n));
        EXPECT_LE(got.size(), 2u);
    }
    // A long item whose size runs past the end ends the parse.
    EXPECT_TRUE(ParseTopLevelCollections(Bytes{0xFE, 0xFF, 0x10, 0x00}).empty());
    // A 4-byte item cut short.
    EXPECT_TRUE(ParseTopLevelCollections(Bytes{0x07, 0x01, 0x00}).empty());
}

TEST(Hidraw, EnumeratesIdsUsageAndVersionFromSysfs)
{
    FakeSysfs sysfs;
    sysfs.Add(10, 2, "0007", "22D4:1803", kVendor);
    sysfs.Add(2, 0, "0005", "22D4:1803", kMouse);
    sysfs.Add(3, 1, "0006", "046D:C077", Concat({kKeyboard, kVendor}), "2200");
    auto transport = sysfs.Transport();
    auto list = transport.Enumerate();
    ASSERT_EQ(list.size(), 3u);
    // Kernel order: hidraw2, hidraw3, hidraw10.
    EXPECT_EQ(fs::path(list[0].path).filename(), "hidraw2");
    EXPECT_EQ(fs::path(list[2].path).filename(), "hidraw10");
    EXPECT_EQ(list[0].usagePage, 0x0001);
    EXPECT_EQ(list[0].usage, 0x0002);
    EXPECT_EQ(list[1].vendorId, 0x046D);
    EXPECT_EQ(list[1].usagePage, 0x0001);  // the first top-level collection counts
    EXPECT_EQ(list[1].usage, 0x0006);
    EXPECT_EQ(list[2].vendorId, 0x22D4);
    EXPECT_EQ(list[2].productId, 0x1803);
    EXPECT_EQ(list[2].usagePage, 0xFF01);
    EXPECT_EQ(list[2].versionNumber, 0x0109);
    EXPECT_TRUE(list[2].accessible);
    // Names carry the ids the way device events do.
    EXPECT_EQ(list[2].name.rfind("/devices/", 0), 0u) << list[2].name;
    EXPECT_NE(list[2].name.find("0003:22D4:1803.0007/hidraw/hidraw10"), std::string::npos);
}

// The emulator's kernel device has no USB parent; its version comes from its unique-id text,
// and only there: a USB parent's bcdDevice always wins, other texts give nothing.
TEST(Hidraw, VersionWithoutAUsbParent)
{
    struct Case {
        const char* uniq;
        std::uint16_t version;
    };
    for (const Case& c : {Case{"vx7-sim/0110", 0x0110}, Case{"vx7-sim/01", 0},
                          Case{"vx7-sim/zz10", 0}, Case{"", 0}, Case{"1234567890", 0}}) {
        FakeSysfs sysfs;
        sysfs.AddVirtual(0, "0001", "22D4:1803", kVendor, c.uniq);
        auto list = sysfs.Transport().Enumerate();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].versionNumber, c.version) << c.uniq;
        EXPECT_EQ(list[0].name, "/devices/virtual/misc/uhid/0003:22D4:1803.0001/hidraw/hidraw0");
    }
    FakeSysfs sysfs;
    sysfs.AddVirtual(0, "0001", "22D4:1803", kVendor, "vx7-sim/0110");
    auto transport = sysfs.Transport();
    FakeClock clock;
    HidChannel channel(transport, clock);
    ASSERT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), 1);
    EXPECT_EQ(channel.GetVersionNumber(), 110);
}

TEST(Hidraw, ChannelFindsVendorCollectionBehindPointer)
{
    FakeSysfs sysfs;
    sysfs.Add(0, 0, "0001", "22D4:1803", kMouse);
    sysfs.Add(1, 1, "0002", "22D4:1803", kKeyboard);
    sysfs.Add(2, 2, "0003", "22D4:1803", kVendor, "0210");
    auto transport = sysfs.Transport();
    FakeClock clock;
    HidChannel channel(transport, clock);
    ASSERT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), 1);
    EXPECT_EQ(channel.GetVersionNumber(), 210);
    // The node is a plain file here, so the ioctl fails; that is a clean failure, not a crash.
    EXPECT_EQ(channel.SetFeatureReport(Bytes(64, 0xA1)), 0);
    EXPECT_EQ(channel.LastError(), TransferError::GeneralFailure);
}

TEST(Hidraw, VendorCollectionIsFoundBehindAnyTopLevelCollectionOfANode)
{
    // One node per case, holding all the collections of one USB interface.
    struct Case {
        const char* name;
        Bytes descriptor;
        bool found;
    };
    const std::vector<Case> cases = {
        {"vendor first", Concat({kVendor, kConsumer}), true},
        {"vendor after consumer control", Concat({kConsumer, kVendor}), true},
        {"vendor after keyboard and consumer", Concat({kKeyboard, kConsumer, kVendor}), true},
        {"vendor alone", kVendor, true},
        {"vendor usage only nested", Concat({kKeyboard, kNestedVendor}), false},
        {"no vendor collection", Concat({kMouse, kKeyboard, kConsumer}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSysfs sysfs;
        sysfs.Add(4, 1, "0004", "22D4:1803", c.descriptor, "0109");
        auto transport = sysfs.Transport();
        const auto list = transport.Enumerate();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].collections.size(), ParseTopLevelCollections(c.descriptor).size());
        EXPECT_EQ(list[0].HasTopLevelCollection(kVendorUsagePage, kVendorUsage), c.found);

        FakeClock clock;
        HidChannel channel(transport, clock);
        ASSERT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), c.found ? 1 : 0);
        if (!c.found) continue;
        EXPECT_EQ(channel.GetVersionNumber(), 109);
    }
}

TEST(Hidraw, BrokenEntriesAreSkippedOrReported)
{
    FakeSysfs sysfs;
    sysfs.Add(0, 0, "0001", "22D4:1803", kVendor, nullptr, /*makeNode=*/false);
    auto transport = sysfs.Transport();
    auto list = transport.Enumerate();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FALSE(list[0].accessible);
    EXPECT_FALSE(list[0].problem.empty());
    EXPECT_EQ(list[0].versionNumber, 0);  // no USB parent with bcdDevice
    FakeClock clock;
    HidChannel channel(transport, clock);
    EXPECT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), 0);
    EXPECT_EQ(channel.LastError(), TransferError::NotConnected);

    // No sysfs at all: nothing found, nothing thrown.
    HidrawTransport missing("/nonexistent/sys", "/nonexistent/dev");
    EXPECT_TRUE(missing.Enumerate().empty());
}

TEST(Hidraw, FailuresKeepTheSystemsWordsAndNameTheNode)
{
    FakeSysfs sysfs;
    sysfs.Add(4, 2, "0004", "22D4:1803", Concat({kConsumer, kVendor}));
    auto transport = sysfs.Transport();
    const std::string node = transport.Enumerate().at(0).path;
    FakeClock clock;
    HidChannel channel(transport, clock);
    SettingsBlock block{};
    std::string detail;

    // The node is a plain file: it opens, but the ioctl is refused; the class says "general",
    // the system says why.
    EXPECT_EQ(ReadMouseBlock(channel, block, &detail), SequenceResult::Failed);
    EXPECT_EQ(channel.LastError(), TransferError::GeneralFailure);
    EXPECT_EQ(detail, "reading the mouse's status failed: inappropriate ioctl for device");

    // A node that cannot be opened: no mouse, but the user learns which node and why.
    fs::remove(node);
    fs::create_directory(node);
    EXPECT_EQ(WriteMouseBlock(channel, block, 0, &detail), SequenceResult::NoMouse);
    EXPECT_EQ(detail, "opening " + node + " failed: is a directory");

    // Without the udev rule. Root opens anything, so this part needs an ordinary user.
    EXPECT_EQ(SystemErrorText(EACCES), "permission denied (install the udev rule, see README)");
    if (::geteuid() != 0) {
        fs::remove(node);
        std::ofstream(node) << "";
        fs::permissions(node, fs::perms::none);
        EXPECT_EQ(ReadMouseBlock(channel, block, &detail), SequenceResult::NoMouse);
        EXPECT_EQ(detail, "opening " + node +
                              " failed: permission denied (install the udev rule, see README)");
        EXPECT_EQ(transport.Enumerate().at(0).problem,
                  "permission denied (install the udev rule, see README)");
    }
}

// Whether a tool that locks the node itself, not through our lock file, gets it now.
bool NodeFree(const fs::path& node)
{
    const int fd = ::open(node.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// Two channels on their own transports stand for two of our programs (one lock folder, as on
// one machine); a bare lock on the node for another tool.
TEST(Hidraw, ASequenceHoldsTheMouseAgainstOtherPrograms)
{
    FakeSysfs sysfs;
    sysfs.Add(2, 2, "0003", "22D4:1803", kVendor);
    auto firstTransport = sysfs.Transport();
    auto secondTransport = sysfs.Transport();
    FakeClock clock;
    HidChannel first(firstTransport, clock);
    HidChannel second(secondTransport, clock);
    second.SetBusyWait(std::chrono::milliseconds(50));
    {
        auto held = first.LockAccess();
        ASSERT_TRUE(held.Held());
        ASSERT_EQ(first.OpenHidDevice(kVendorId, kProductIdNormal), 1);
        // Our other program waits for the whole sequence, then gives up ...
        EXPECT_FALSE(second.LockAccess().Held());
        EXPECT_TRUE(second.MouseBusy());
        // ... and a tool that locks the node finds it locked.
        EXPECT_FALSE(NodeFree(sysfs.Node(2)));
    }
    // The first sequence has ended: its handle stays open but holds nothing.
    EXPECT_TRUE(NodeFree(sysfs.Node(2)));
    {
        auto later = second.LockAccess();
        ASSERT_TRUE(later.Held());
        EXPECT_EQ(second.OpenHidDevice(kVendorId, kProductIdNormal), 1);
        EXPECT_FALSE(second.MouseBusy());
        // And the first program, starting a sequence on its kept handle, now finds it busy.
        first.SetBusyWait(std::chrono::milliseconds(50));
        EXPECT_FALSE(first.LockAccess().Held());
        EXPECT_TRUE(first.MouseBusy());
    }
    // A tool that keeps the node: our sequence gets the lock file, but not the node.
    const int tool = ::open(sysfs.Node(2).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(tool, LOCK_EX | LOCK_NB), 0);
    second.CloseHidDevice();
    {
        auto held = second.LockAccess();
        ASSERT_TRUE(held.Held());
        EXPECT_EQ(second.OpenHidDevice(kVendorId, kProductIdNormal), 0);
        EXPECT_TRUE(second.MouseBusy());
    }
    ::close(tool);
}

// The mouse restarts into its boot loader within one sequence: its node closes and another
// comes. The hold does not live on the node, so no other program gets in between.
TEST(Hidraw, TheHoldLastsWhileTheMouseRestartsIntoItsBootLoader)
{
    FakeSysfs sysfs;
    sysfs.Add(2, 2, "0003", "22D4:1803", kVendor);
    auto updaterTransport = sysfs.Transport();
    auto otherTransport = sysfs.Transport();
    FakeClock clock;
    HidChannel updater(updaterTransport, clock);
    HidChannel other(otherTransport, clock);
    other.SetBusyWait(std::chrono::milliseconds(50));
    {
        auto held = updater.LockAccess();
        ASSERT_TRUE(held.Held());
        ASSERT_EQ(updater.OpenHidDevice(kVendorId, kProductIdNormal), 1);
        updater.CloseHidDevice();  // the restart command was answered; the mouse leaves
        EXPECT_FALSE(other.LockAccess().Held());
        EXPECT_TRUE(other.MouseBusy());

        sysfs.Add(5, 0, "0005", "22D4:1802", kVendor);  // the boot loader comes
        EXPECT_FALSE(other.LockAccess().Held());
        ASSERT_EQ(updater.OpenHidDevice(kVendorId, kProductIdBootLoader), 1);
        EXPECT_FALSE(NodeFree(sysfs.Node(5)));
        EXPECT_FALSE(other.LockAccess().Held());
    }
    // Let go at the end of the sequence: the next program gets the mouse.
    auto next = other.LockAccess();
    EXPECT_TRUE(next.Held());
    EXPECT_EQ(other.OpenHidDevice(kVendorId, kProductIdBootLoader), 1);
}

// Another user's uid for files planted in the lock folder; the tests run as root.
constexpr uid_t kOtherUser = 65534;

// The lock folder is shared by every user: whatever stands at the lock file's place is never
// followed, blocked on or written to; a lock file made here is this user's alone, and one that
// another user could open or keep is told, not waited on nor skipped.
TEST(Hidraw, SharedLockFileIsNeverFollowedNorBlockedOn)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path& lock, const fs::path& elsewhere)> place;
        bool holds;
        const char* problem;  // part of the clause told when it does not hold
    };
    auto planted = [](mode_t mode, uid_t owner) {
        return [mode, owner](const fs::path& lock, const fs::path&) {
            std::ofstream(lock) << "";
            ASSERT_EQ(::chmod(lock.c_str(), mode), 0);
            ASSERT_EQ(::chown(lock.c_str(), owner, static_cast<gid_t>(-1)), 0);
        };
    };
    const Case cases[] = {
        {"missing", [](const fs::path&, const fs::path&) {}, true, ""},
        {"our own read-only file", planted(0444, ::geteuid()), true, ""},
        {"another user's file others can read", planted(0644, kOtherUser), false,
         "belongs to another user (uid 65534)"},
        {"another user's private file", planted(0600, kOtherUser), false,
         "belongs to another user (uid 65534)"},
        {"link to a file",
         [](const fs::path& lock, const fs::path& elsewhere) {
             std::ofstream(elsewhere) << "keep";
             fs::create_symlink(elsewhere, lock);
         },
         false, "is a link"},
        {"link to nothing",
         [](const fs::path& lock, const fs::path& elsewhere) {
             fs::create_symlink(elsewhere, lock);
         },
         false, "is a link"},
        {"fifo",
         [](const fs::path& lock, const fs::path&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0); },
         false, "is not a regular file"},
        {"folder", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }, false,
         "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSysfs sysfs;
        const fs::path lock = HidrawLockPath(sysfs.LockDir().string());
        const fs::path elsewhere = sysfs.LockDir().parent_path() / "elsewhere";
        c.place(lock, elsewhere);
        const bool linkToFile = fs::exists(elsewhere);
        auto transport = sysfs.Transport();
        bool busy = true;
        std::string problem = "stale";
        const mode_t oldMask = ::umask(0);
        auto hold = transport.HoldMouse(std::chrono::milliseconds(50), busy, problem);
        ::umask(oldMask);
        EXPECT_EQ(hold != nullptr, c.holds);
        EXPECT_FALSE(busy);
        if (c.holds) {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_EQ(problem, "the lock file " + lock.string() + " " + c.problem +
                                   "; nothing was sent to the mouse");
        }
        // Nothing was made or changed behind a link.
        if (linkToFile) {
            std::string text;
            std::ifstream(elsewhere) >> text;
            EXPECT_EQ(text, "keep");
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere)));
        }
        // Whatever our umask, no other user can open the file we hold, so none can keep it.
        if (c.holds) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock)));
            EXPECT_EQ(fs::status(lock).permissions() & ~fs::perms::owner_all, fs::perms::none);
        }
    }
}

// Another user's lock file that is kept locked: our sequence says so at once, as one sentence,
// instead of waiting out the busy wait and calling the mouse busy.
TEST(Hidraw, AnotherUsersKeptLockFileIsToldNotWaitedOn)
{
    FakeSysfs sysfs;
    sysfs.Add(2, 2, "0003", "22D4:1803", kVendor);
    const fs::path lock = HidrawLockPath(sysfs.LockDir().string());
    std::ofstream(lock) << "";
    ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);
    ASSERT_EQ(::chown(lock.c_str(), kOtherUser, static_cast<gid_t>(-1)), 0);
    const int other = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    auto transport = sysfs.Transport();
    FakeClock clock;
    HidChannel channel(transport, clock);
    SettingsBlock block{};
    std::string detail;
    EXPECT_EQ(ReadMouseBlock(channel, block, &detail), SequenceResult::Failed);
    EXPECT_FALSE(channel.MouseBusy());
    EXPECT_EQ(detail, "the lock file " + lock.string() +
                          " belongs to another user (uid 65534); nothing was sent to the mouse");
    // Told, not waited on: the fake clock saw no wait for another program's turn.
    EXPECT_TRUE(clock.Sleeps().empty());
    ::close(other);
}

TEST(Hidraw, ErrnoTable)
{
    const std::pair<int, TransferError> cases[] = {
        {EAGAIN, TransferError::NotReady},
        {EBUSY, TransferError::NotReady},
        {EPROTO, TransferError::Crc},
        {EIO, TransferError::WriteFault},
        {EINVAL, TransferError::InvalidParameter},
        {EPIPE, TransferError::FunctionFailed},
        {ETIMEDOUT, TransferError::FunctionFailed},
        {EACCES, TransferError::AccessDenied},
        {EPERM, TransferError::AccessDenied},
        {ENODEV, TransferError::NotConnected},
        {ENOENT, TransferError::NotConnected},
        {EBADF, TransferError::InvalidHandle},
        {ENOMEM, TransferError::GeneralFailure},
    };
    for (auto [err, cls] : cases) EXPECT_EQ(TransferErrorFromErrno(err), cls) << err;
    // Permission and removal must never be retried; stalls and timeouts must be.
    EXPECT_FALSE(IsRetried(TransferErrorFromErrno(EACCES)));
    EXPECT_FALSE(IsRetried(TransferErrorFromErrno(ENODEV)));
    EXPECT_TRUE(IsRetried(TransferErrorFromErrno(EPIPE)));
}

TEST(TransferErrorNames, RoundTrip)
{
    for (int i = 0; i < kTransferErrorCount; ++i) {
        auto e = static_cast<TransferError>(i);
        EXPECT_EQ(TransferErrorFromName(TransferErrorName(e)), e);
    }
    EXPECT_FALSE(TransferErrorFromName("bogus").has_value());
}

}  // namespace
}  // namespace vx7
