// The four normal-mode commands: bytes on the wire, waits, and how results are judged.

#include <gtest/gtest.h>

#include <numeric>

#include "open_channel_fixture.h"

namespace vx7 {
namespace {

using test::Outcome;
using test::ScriptedTransport;
using E = TransferError;

// Drives the mouse commands and the two block sequences through a scripted transport, without a
// device. Each test queues outcomes in transport.gets and transport.sets, makes its calls on the
// channel the fixture has opened, and compares transport.sent, transport.getRequests and the
// clock's recorded sleeps. With nothing queued, transfers succeed. The records grow across calls,
// so a test either clears them between rounds or indexes past the earlier entries.
class CommandsTest : public test::OpenChannelTest {
protected:
    // Bytes other than 0, 1 and 5 stay zero, so comparing whole packets also proves that nothing
    // else was set. The length must be at least 6. With code 0 the result describes a reply
    // request, which carries only its id.
    static std::vector<std::uint8_t> Expected(std::size_t length, std::uint8_t id,
                                              std::uint8_t code, std::uint8_t profile = 0)
    {
        std::vector<std::uint8_t> r(length, 0);
        r[0] = id;
        r[1] = code;
        r[5] = profile;
        return r;
    }
};

TEST_F(CommandsTest, StatusSendsRequestWaitsAndReturnsByte16Unchanged)
{
    for (std::uint8_t value : {0x00, 0x01, 0x7F, 0xFF}) {
        // The records append, so without clearing them the second value's round would compare two
        // packets and two waits with one.
        transport.sent.clear();
        transport.getRequests.clear();
        clock.ClearSleeps();
        // The scripted data begins at reply byte 2, so index 14 is reply byte 16.
        std::vector<std::uint8_t> data(15, 0);
        data[14] = value;  // reply byte 16
        transport.gets.push_back(Outcome{E::None, 1, data});
        // 0xAA is none of the tested values, so a command that returned success without storing
        // the byte would be noticed.
        std::uint8_t status = 0xAA;
        ASSERT_EQ(ReadMouseStatus(channel, status), kCommandOk);
        EXPECT_EQ(status, value);
        EXPECT_EQ(transport.sent, std::vector<std::vector<std::uint8_t>>{Expected(64, 0xA1, 0x03)});
        EXPECT_EQ(transport.getRequests.at(0), Expected(64, 0xA1, 0));
        EXPECT_EQ(clock.Sleeps(), std::vector<long>{50});
    }
}

TEST_F(CommandsTest, StatusStillBusyAfterAllPollsIsSuccess)
{
    // Status 4 means busy, and eleven such replies cover every poll. The same script makes
    // ReadSettingsBlock fail in the next test; only the status command accepts it.
    transport.gets.assign(11, Outcome{E::None, 4});
    std::uint8_t status = 0;
    EXPECT_EQ(ReadMouseStatus(channel, status), kCommandOk);
}

TEST_F(CommandsTest, ReadBlockCopiesBytes16To1039AndNeedsDoneStatus)
{
    // 1039 data bytes after the two leading ones make up the 1041-byte reply.
    std::vector<std::uint8_t> data(1039);
    // The values wrap after 255, so data[i] is i modulo 256. The block must therefore start with
    // 14, and a copy shifted by one byte differs at once.
    std::iota(data.begin(), data.end(), std::uint8_t{0});
    transport.gets.push_back(Outcome{E::None, 1, data});
    SettingsBlock block{};
    ASSERT_EQ(ReadSettingsBlock(channel, block), kCommandOk);
    EXPECT_EQ(transport.sent, std::vector<std::vector<std::uint8_t>>{Expected(64, 0xA1, 0x07)});
    // The block reply is asked for with id 0xA1 at the long length.
    EXPECT_EQ(transport.getRequests.at(0), Expected(1041, 0xA1, 0));
    for (std::size_t i = 0; i < block.size(); ++i) ASSERT_EQ(block[i], data[i + 14]) << i;
    EXPECT_EQ(clock.Sleeps(), std::vector<long>{80});

    // Still busy after every poll: the read succeeded, the command did not.
    SettingsBlock untouched{};
    // The fill makes a write into the caller's block visible when the command fails.
    untouched.fill(0x5A);
    transport.gets.assign(11, Outcome{E::None, 4});
    EXPECT_EQ(ReadSettingsBlock(channel, untouched), kCommandFailed);
    EXPECT_EQ(untouched[0], 0x5A);
}

TEST_F(CommandsTest, WriteBlockLayoutAndCommitProfileByte)
{
    SettingsBlock block;
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_EQ(WriteSettingsBlock(channel, block, 3), kCommandOk);
    // Profile 3 sits in byte 5 and the block starts at byte 16. Bytes 2 to 4 and 6 to 15 must
    // remain zero.
    auto expected = Expected(1041, 0xA0, 0x08, 3);
    std::copy(block.begin(), block.end(), expected.begin() + 16);
    EXPECT_EQ(transport.sent.at(0), expected);
    EXPECT_EQ(transport.getRequests.at(0), Expected(64, 0xA1, 0));

    ASSERT_EQ(CommitMouseSettings(channel, 3), kCommandOk);
    EXPECT_EQ(transport.sent.at(1), Expected(64, 0xA1, 0x04, 3));
    EXPECT_EQ(clock.Sleeps(), (std::vector<long>{80, 1500}));
}

TEST_F(CommandsTest, WaitsTakenOrSkippedWhenTheSendFails)
{
    struct Case {
        const char* name;
        std::function<int()> run;
        std::vector<long> sleeps;
    };
    // The lambdas capture these two by reference, so both must outlive the case list.
    SettingsBlock block{};
    std::uint8_t status = 0;
    const std::vector<Case> cases = {
        {"status: no wait", [&] { return ReadMouseStatus(channel, status); }, {}},
        {"read block: waits anyway", [&] { return ReadSettingsBlock(channel, block); }, {80}},
        {"write block: waits anyway", [&] { return WriteSettingsBlock(channel, block, 0); }, {80}},
        {"commit: no wait", [&] { return CommitMouseSettings(channel, 0); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.ClearSleeps();
        transport.getRequests.clear();
        // One failure is queued afresh for each case and meets that command's only send.
        transport.sets.assign(1, Outcome{E::AccessDenied});
        EXPECT_EQ(c.run(), kCommandFailed);
        EXPECT_EQ(clock.Sleeps(), c.sleeps);
        EXPECT_TRUE(transport.getRequests.empty());
    }
}

TEST_F(CommandsTest, FailedReplyReadFailsEveryCommand)
{
    SettingsBlock block{};
    std::uint8_t status = 0;
    for (int which = 0; which < 4; ++which) {
        // A single NotConnected must be enough to fail the command, whereas a CRC error is tried
        // four times before the sequence test below sees a failure.
        transport.gets.assign(1, Outcome{E::NotConnected});
        int r = which == 0   ? ReadMouseStatus(channel, status)
                : which == 1 ? ReadSettingsBlock(channel, block)
                : which == 2 ? WriteSettingsBlock(channel, block, 0)
                             : CommitMouseSettings(channel, 0);
        EXPECT_EQ(r, kCommandFailed) << which;
    }
}

TEST_F(CommandsTest, SequencesOpenFreshAndStopAtFirstFailure)
{
    SettingsBlock block{};
    EXPECT_EQ(WriteMouseBlock(channel, block, 0), SequenceResult::Ok);
    ASSERT_EQ(transport.sent.size(), 3u);
    EXPECT_EQ(transport.sent[0][1], 0x03);
    EXPECT_EQ(transport.sent[1][1], 0x08);
    EXPECT_EQ(transport.sent[2][1], 0x04);
    EXPECT_EQ(clock.Sleeps(), (std::vector<long>{50, 80, 1500}));

    transport.sent.clear();
    // The first outcome lets the status request through, so the failure hits the block write, the
    // second send.
    transport.sets.assign({Outcome{}, Outcome{E::AccessDenied}});
    EXPECT_EQ(WriteMouseBlock(channel, block, 0), SequenceResult::Failed);
    EXPECT_EQ(transport.sent.size(), 2u);  // no commit after a failed write

    // The fixture's channel was opened earlier, yet the result is NoMouse: a sequence looks for
    // the mouse again instead of relying on the old handle.
    transport.interfaces.clear();
    EXPECT_EQ(ReadMouseBlock(channel, block), SequenceResult::NoMouse);
}

TEST_F(CommandsTest, ASequenceNamesTheFailedStepAndItsCause)
{
    // What the emulator cannot be made to do quickly: replies judged by their status byte.
    struct Case {
        const char* what;
        std::vector<Outcome> gets;
        std::string detail;
    };
    // A read sequence asks for the status first, so the leading Outcome{} answers that step and
    // the next reply belongs to the block.
    const std::vector<Case> cases = {
        {"block reply still busy",
         {Outcome{}, Outcome{E::None, 4}, Outcome{E::None, 4}},
         "reading the settings block failed: the mouse was still busy after every poll"},
        {"block reply with another status",
         {Outcome{}, Outcome{E::None, 2}},
         "reading the settings block failed: the mouse answered with status 0x02"},
        {"status reply lost after retries",
         {Outcome{E::Crc}, Outcome{E::Crc}, Outcome{E::Crc}, Outcome{E::Crc}},
         "reading the mouse's status failed: no reply (the mouse reported a CRC error 4 times)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // For the busy case this queues one status reply and two busy ones; the nine added below
        // bring the busy replies to eleven, enough for every poll.
        transport.gets.assign(c.gets.begin(), c.gets.end());
        // A busy reply stays busy through every poll.
        if (c.gets.back().status == 4)
            transport.gets.insert(transport.gets.end(), 9, Outcome{E::None, 4});
        SettingsBlock block{};
        std::string detail = "stale";
        EXPECT_EQ(ReadMouseBlock(channel, block, &detail), SequenceResult::Failed);
        EXPECT_EQ(detail, c.detail);
        transport.gets.clear();
    }

    SettingsBlock block{};
    std::string detail = "stale";
    ASSERT_EQ(ReadMouseBlock(channel, block, &detail), SequenceResult::Ok);
    EXPECT_EQ(detail, "");

    // An interface that is listed but cannot be opened also gives NoMouse, but with a detail text.
    // An empty list gives NoMouse with the detail cleared.
    transport.openError = E::AccessDenied;
    EXPECT_EQ(ReadMouseBlock(channel, block, &detail), SequenceResult::NoMouse);
    EXPECT_EQ(detail, "opening " + transport.interfaces.back().path + " failed: permission denied");
    transport.interfaces.clear();
    EXPECT_EQ(ReadMouseBlock(channel, block, &detail), SequenceResult::NoMouse);
    EXPECT_EQ(detail, "");  // nothing of the mouse there at all

    EXPECT_EQ(AsSentence("writing failed: the mouse is not open"),
              "Writing failed: the mouse is not open.");
}

}  // namespace
}  // namespace vx7
