// The channel's transfer rules, proven with a scripted transport and the fake clock.

#include <gtest/gtest.h>

#include "open_channel_fixture.h"

namespace vx7 {
namespace {

using test::Outcome;
using test::ScriptedTransport;
using E = TransferError;

class ChannelTest : public test::OpenChannelTest {
protected:
    // Sixty-four bytes, report id 0xA1 first; the send tests compare what reached the transport
    // with a fresh copy of it.
    std::vector<std::uint8_t> Request() const
    {
        std::vector<std::uint8_t> r(64, 0);
        r[0] = 0xA1;
        r[1] = 0x03;
        return r;
    }
};

TEST_F(ChannelTest, OpenFindsVendorCollectionWhateverTheOrder)
{
    for (bool vendorFirst : {false, true}) {
        ScriptedTransport t;
        t.AddMouse(kProductIdNormal, 0x0109, vendorFirst);
        HidChannel ch(t, clock);
        ASSERT_EQ(ch.OpenHidDevice(kVendorId, kProductIdNormal), 1);
        // Only the vendor collection is ever opened, and its handle is the one held.
        EXPECT_EQ(t.opened, std::vector<std::string>{"/dev/hidraw2"});
        EXPECT_EQ(t.openHandles, 1);
        EXPECT_TRUE(ch.HidConnected());
        EXPECT_EQ(ch.HidVersionNumber(), 0x0109);
    }
}

TEST_F(ChannelTest, OpenWithoutMouseKeepsConnectedAndVersion)
{
    // The fixture's channel is already open. When no mouse is found the old handle is closed, yet
    // the connected flag and the version of the last successful open stay, so neither tells
    // whether a mouse is there now.
    transport.interfaces.clear();
    EXPECT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), 0);
    EXPECT_TRUE(channel.HidConnected());
    EXPECT_EQ(channel.HidVersionNumber(), 0x0109);
    EXPECT_FALSE(channel.HasHandle());
    EXPECT_EQ(transport.openHandles, 0);
}

TEST_F(ChannelTest, OpenSkipsOtherProductsAndUnopenableInterfaces)
{
    ScriptedTransport t;
    t.AddMouse(kProductIdBootLoader, 0x0001);
    HidChannel ch(t, clock);
    EXPECT_EQ(ch.OpenHidDevice(kVendorId, kProductIdNormal), 0);
    EXPECT_TRUE(t.opened.empty());

    ScriptedTransport denied;
    denied.AddMouse(kProductIdNormal, 0x0109);
    denied.openError = E::AccessDenied;
    HidChannel ch2(denied, clock);
    // Here the mouse matches but cannot be opened. The result is 0, as for a mouse that is not
    // there, and LastError keeps the reason.
    EXPECT_EQ(ch2.OpenHidDevice(kVendorId, kProductIdNormal), 0);
    EXPECT_FALSE(ch2.HidConnected());
    EXPECT_EQ(ch2.LastError(), E::AccessDenied);
}

TEST_F(ChannelTest, LifecycleOfHandleAndConnectedFlag)
{
    // DropHidHandle gives up the handle and keeps the connected flag; CloseHidDevice, at the end,
    // clears both.
    channel.DropHidHandle();
    EXPECT_FALSE(channel.HasHandle());
    EXPECT_TRUE(channel.HidConnected());
    EXPECT_EQ(transport.openHandles, 0);
    EXPECT_EQ(channel.SetFeatureReport(Request()), 0);  // no handle: a failed attempt, not retried

    ASSERT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), 1);
    EXPECT_EQ(transport.openHandles, 1);
    // Opening again replaces the handle rather than leaking one.
    ASSERT_EQ(channel.OpenHidDevice(kVendorId, kProductIdNormal), 1);
    EXPECT_EQ(transport.openHandles, 1);

    EXPECT_EQ(channel.CloseHidDevice(), 1);
    EXPECT_FALSE(channel.HidConnected());
    EXPECT_FALSE(channel.HasHandle());
    EXPECT_EQ(transport.openHandles, 0);
}

struct SendCase {
    const char* name;
    std::vector<E> failures;  // outcomes of consecutive attempts before success
    int result;
    std::size_t attempts;
    std::vector<long> sleeps;
};

TEST_F(ChannelTest, SendRetriesOnlyTransientClassesThreeTimes)
{
    // The first repeat follows at once, and each repeat that fails is followed by a wait of 50.
    // With two NotReady, attempt 1 fails, attempt 2 fails and waits 50, attempt 3 succeeds: three
    // attempts, one wait. Four Crc use up the three repeats and wait 50 after each, the last
    // included.
    const std::vector<SendCase> cases = {
        {"first attempt", {}, 1, 1, {}},
        {"access denied not retried", {E::AccessDenied}, 0, 1, {}},
        {"gone not retried", {E::NotConnected}, 0, 1, {}},
        {"crc once", {E::Crc}, 1, 2, {}},
        {"not ready twice", {E::NotReady, E::NotReady}, 1, 3, {50}},
        {"three failures, fourth ok",
         {E::WriteFault, E::InvalidParameter, E::FunctionFailed},
         1,
         4,
         {50, 50}},
        {"crc four times", {E::Crc, E::Crc, E::Crc, E::Crc}, 0, 4, {50, 50, 50}},
        // The class of a repeat does not matter once repeating started.
        {"then access denied",
         {E::Crc, E::AccessDenied, E::AccessDenied, E::AccessDenied},
         0,
         4,
         {50, 50, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from its own script and empty records; once the scripted failures are
        // used up, the transport reports success.
        transport.sets.clear();
        transport.sent.clear();
        clock.ClearSleeps();
        for (E e : c.failures) transport.sets.push_back(Outcome{e});
        EXPECT_EQ(channel.SetFeatureReport(Request()), c.result);
        EXPECT_EQ(transport.sent.size(), c.attempts);
        EXPECT_EQ(clock.Sleeps(), c.sleeps);
        for (const auto& s : transport.sent) EXPECT_EQ(s, Request());
    }
}

struct ReadCase {
    const char* name;
    std::vector<Outcome> replies;
    int result;
    std::size_t attempts;
    std::vector<long> sleeps;
    // Second byte of the buffer afterwards: the status of the last reply, or 0xEE, which is what a
    // failed attempt leaves there.
    std::uint8_t finalStatus;
};

TEST_F(ChannelTest, ReadPollsWhileBusyAndRetriesTransientFailures)
{
    // Status 4 means busy and is polled again; 1 and 2 both end the read.
    const Outcome busy{E::None, 4}, done{E::None, 1}, other{E::None, 2};
    // One first read and ten polls make eleven replies.
    std::vector<Outcome> tenBusy(11, busy);
    std::vector<Outcome> busyThenFail(10, busy);
    busyThenFail.push_back(Outcome{E::Crc});
    // A busy first read is polled again at once, and each poll that is still busy is followed by a
    // wait that grows by 100 from 0. Busy, busy, busy, done: poll 1 waits 0, poll 2 waits 100,
    // poll 3 is done. A poll failing with Crc adds no wait and the next may still succeed, but
    // when the tenth fails the read fails. Ten busy polls still return 1, so callers must look at
    // the status. After a retry a busy reply is taken as it is, without polling.
    const std::vector<ReadCase> cases = {
        {"done at once", {done}, 1, 1, {}, 1},
        {"other status is not busy", {other}, 1, 1, {}, 2},
        {"done on third poll", {busy, busy, busy, done}, 1, 4, {0, 100}, 1},
        {"done on second poll", {busy, busy, done}, 1, 3, {0}, 1},
        {"busy through ten polls",
         tenBusy,
         1,
         11,
         {0, 100, 200, 300, 400, 500, 600, 700, 800, 900},
         4},
        {"last poll fails", busyThenFail, 0, 11, {0, 100, 200, 300, 400, 500, 600, 700, 800}, 0xEE},
        {"failed poll then done", {busy, Outcome{E::Crc}, done}, 1, 3, {}, 1},
        {"not retried", {Outcome{E::AccessDenied}}, 0, 1, {}, 0xEE},
        {"retried, repeat busy is accepted", {Outcome{E::Crc}, busy}, 1, 2, {}, 4},
        {"four failures",
         {Outcome{E::Crc}, Outcome{E::Crc}, Outcome{E::Crc}, Outcome{E::Crc}},
         0,
         4,
         {50, 50, 50},
         0xEE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport.gets.assign(c.replies.begin(), c.replies.end());
        transport.getRequests.clear();
        clock.ClearSleeps();
        std::vector<std::uint8_t> buf(64, 0);
        buf[0] = 0xA1;
        EXPECT_EQ(channel.GetFeatureReport(buf), c.result);
        EXPECT_EQ(transport.getRequests.size(), c.attempts);
        EXPECT_EQ(clock.Sleeps(), c.sleeps);
        EXPECT_EQ(buf[1], c.finalStatus);
        // Every attempt starts from the original request, whatever the last one left behind.
        for (const auto& r : transport.getRequests) {
            EXPECT_EQ(r[0], 0xA1);
            EXPECT_EQ(r[1], 0);
        }
    }
}

TEST(VersionNumber, HexDigitsReadAsDecimal)
{
    // Digits are taken from the top until the first one above 9: 0x0109 gives 109, 0x010A stops
    // after 0, 1, 0 and gives 10, 0x1A00 gives 1, and 0xFFFF, with none to take, gives 0.
    const std::pair<std::uint16_t, std::uint16_t> cases[] = {
        {0x0109, 109}, {0x0210, 210},  {0x0100, 100}, {0x010A, 10}, {0x0000, 0},
        {0x00AB, 0},   {0x9999, 9999}, {0xFFFF, 0},   {0x1A00, 1},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(VersionNumberToFirmwareNumber(in), out) << std::hex << in;
}

}  // namespace
}  // namespace vx7
