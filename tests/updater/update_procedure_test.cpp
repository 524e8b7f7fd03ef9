// The update procedure against the in-memory mouse with the trace clock: every attempt count
// and wait, the progress values, the version texts and the failure ends.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "procedure_fixture.h"
#include "release_versions.h"
#include "unusable_releases.h"

namespace vx7::updater::test {
namespace {

// Answers status 2 for the first `firstGood` tries of command `which`; an empty result leaves the
// answer to the mouse. Tries count from 0 and separately for each command: with firstGood 2, tries
// 0 and 1 are refused and the third goes through.
std::optional<std::uint8_t> Refuse(std::uint8_t command, int nth, std::uint8_t which, int firstGood)
{
    if (command == which && nth < firstGood) return std::uint8_t{2};
    return std::nullopt;
}

TEST_F(ProcedureTest, WholeUpdateFromNormalModeStepByStep)
{
    Prepare(2);
    EXPECT_EQ(updater.RunUpdate(), 1);
    // The whole run in order, so a moved, added or dropped step shows up. Entry runs from "set 3a"
    // to the 6 s wait, then come the checks 01 and 02 and the begin 03. Each block takes a write
    // 06, a read-back 07, a progress value and 70 ms; after the last one come the finish 09 and
    // the look for the restarted mouse.
    const std::vector<std::string> expected = {
        "view update off", "view cancel off",  "set 3a",           "sleep 50",
        "enum 1802",       "open 1802",        "sleep 6000",       "set 01",
        "sleep 20",        "set 02",           "sleep 100",        "sleep 1000",
        "view update off", "view cancel off",  "set 03",           "sleep 50",
        "view progress 2", "sleep 500",        "set 06 08",        "sleep 60",
        "set 07 08",       "sleep 20",         "sleep 30",         "view progress 2",
        "sleep 70",        "set 06 09",        "sleep 60",         "set 07 09",
        "sleep 20",        "sleep 30",         "view progress 52", "sleep 70",
        "sleep 200",       "set 09",           "sleep 50",         "sleep 7000",
        "enum 1803",       "open 1803",        "view update on",   "view cancel on",
        "view success",    "view current 1.10"};
    EXPECT_EQ(trace.Lines(), expected);
    // Image block 0 belongs in flash block 8, and the rest follow in order.
    for (int j = 0; j < 2; ++j)
        EXPECT_TRUE(std::equal(updater.Image().blocks[j].begin(), updater.Image().blocks[j].end(),
                               mouse.flash[8 + j].begin()));
    EXPECT_FALSE(channel.HasHandle());
    // The program updates once per run.
    EXPECT_EQ(updater.RunUpdate(), -1);
}

// The release's version is shown before the mouse is looked for, so it appears even when no mouse
// is found.
TEST_F(ProcedureTest, PreparationShowsBothVersionsAndEnablesUpdate)
{
    WriteFiles(1);
    EXPECT_EQ(updater.PrepareUpdate(), PrepareOutcome::Ready);
    EXPECT_EQ(trace.Lines(),
              (std::vector<std::string>{"view latest V1.10", "enum 1803", "open 1803",
                                        "view current 1.09", "view update on", "view cancel on"}));
    EXPECT_EQ(updater.Mode(), DeviceMode::Normal);
    EXPECT_TRUE(channel.HasHandle());  // the update goes on with it
}

// One look for normal mode comes first, then three for the boot loader with 500 ms after each
// miss. Away 3 misses the first look and two of the three, giving two pauses; away 4 misses them
// all and gives three.
TEST_F(ProcedureTest, PresenceCheckLooksThreeTimesForTheBootLoader)
{
    // `product` 0 stands for no mouse at all. `away` is the number of enumerations that find
    // nothing before the mouse shows up.
    struct Case {
        std::uint16_t product;
        int away;
        bool present;
        std::vector<long> sleeps;
    };
    const Case cases[] = {
        {0x1803, 0, true, {}},
        {0x1802, 1, true, {}},  // the normal-mode look is not one of the three
        {0x1802, 3, true, {500, 500}},
        {0x1802, 4, false, {500, 500, 500}},
        {0, 0, false, {500, 500, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.product << " away " << c.away);
        // The updater, mouse and trace are shared by all cases, so each one clears the trace and
        // sets the mouse again.
        trace.Clear();
        mouse.productId = c.product;
        mouse.StayAway(c.away);
        EXPECT_EQ(updater.PresenceCheck(), c.present);
        EXPECT_EQ(trace.Sleeps(), c.sleeps);
    }
}

// The presence check's four looks come first. Then a counter runs down from 100, looking for
// normal mode on even turns and for the boot loader on odd ones, with 1500 ms after each miss.
TEST_F(ProcedureTest, FindMouseSearchesNormalThenBootLoaderThenBothInTurn)
{
    struct Case {
        std::uint16_t product;
        int away;
        DeviceMode mode;
        std::vector<long> sleeps;
    };
    const Case cases[] = {
        {0x1803, 0, DeviceMode::Normal, {}},
        {0x1802, 0, DeviceMode::BootLoader, {}},
        {0x1802, 3, DeviceMode::BootLoader, {500, 500}},
        // Turn n = 100 looks for normal mode and misses the boot loader; n = 99 finds it.
        {0x1802, 4, DeviceMode::BootLoader, {500, 500, 500, 1500}},
        // n = 99 looks for the boot loader and misses normal mode; n = 98 finds it.
        {0x1803, 5, DeviceMode::Normal, {500, 500, 500, 1500, 1500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.product << " away " << c.away);
        trace.Clear();
        mouse.productId = c.product;
        mouse.StayAway(c.away);
        EXPECT_EQ(updater.FindMouse(), 1);
        EXPECT_EQ(updater.Mode(), c.mode);
        EXPECT_EQ(trace.Sleeps(), c.sleeps);
    }
}

TEST_F(ProcedureTest, NoMouseGivesUpAfterAboutTwoAndAHalfMinutes)
{
    WriteFiles(1);
    mouse.productId = 0;
    EXPECT_EQ(updater.PrepareUpdate(), PrepareOutcome::NoMouse);
    // 3 * 500 + 101 * 1500 ms is 153 s. The counter runs from 100 down to 0, which makes 101
    // turns.
    EXPECT_EQ(trace.Sleeps(), Join({Repeat(500, 3), Repeat(1500, 101)}));
    // The normal-mode look, the three boot-loader looks and the 101 turns.
    EXPECT_EQ(mouse.Enumerations(), 1 + 3 + 101);
    EXPECT_EQ(updater.Mode(), DeviceMode::None);
    EXPECT_TRUE(Saw("view current -.--"));
    EXPECT_FALSE(Saw("view update on"));
    // With no mouse found, neither the button nor a direct call may start an update.
    EXPECT_FALSE(updater.PressUpdate());
    EXPECT_EQ(updater.RunUpdate(), -1);
}

TEST_F(ProcedureTest, StopEndsTheSearchEarly)
{
    WriteFiles(1);
    mouse.productId = 0;
    // Asked for before the preparation starts, the stop must still be in force when the search is
    // reached.
    updater.RequestStop();
    EXPECT_EQ(updater.PrepareUpdate(), PrepareOutcome::Stopped);
    // The presence check keeps its three pauses; the long search adds none.
    EXPECT_EQ(trace.Sleeps(), Repeat(500, 3));
}

TEST_F(ProcedureTest, EntryIsTriedOnceAndFiveTimesMore)
{
    Prepare(1);
    // Captured by reference and compared with a count from 0, so 1 fails the first reply alone.
    int failures = 1;
    mouse.getError = [&](std::uint8_t cmd, int nth) {
        return cmd == 0x3A && nth < failures ? TransferError::NotConnected : TransferError::None;
    };
    EXPECT_EQ(updater.RunUpdate(), 1);
    // The first further attempt follows at once and succeeds.
    const auto sleeps = trace.Sleeps();
    // 50 ms for the failed try, 50 for the second, then the 6 s wait once the boot loader is
    // found.
    EXPECT_EQ(std::vector<long>(sleeps.begin(), sleeps.begin() + 3),
              (std::vector<long>{50, 50, 6000}));
}

TEST_F(ProcedureTest, EntryFailingSixTimesEndsTheUpdate)
{
    Prepare(1);
    mouse.getError = [](std::uint8_t cmd, int) {
        return cmd == 0x3A ? TransferError::NotConnected : TransferError::None;
    };
    EXPECT_EQ(updater.RunUpdate(), 0);
    // The first try has its 50 ms only. Each of the five further ones adds 50 and, as it fails
    // too, 1500: eleven pauses and six requests.
    std::vector<long> expected{50};
    for (int i = 0; i < 5; ++i) expected.insert(expected.end(), {50, 1500});
    EXPECT_EQ(trace.Sleeps(), expected);
    EXPECT_EQ(mouse.Sent(0x3A).size(), 6u);
    EXPECT_EQ(trace.Lines().back(), "view failure");
    EXPECT_FALSE(channel.HasHandle());
}

// How many enumerations the boot loader stays away after the entry request.
class BootLoaderAppearingTest : public ProcedureTest, public ::testing::WithParamInterface<int> {};

TEST_P(BootLoaderAppearingTest, TwentyOneLooksOneSecondApart)
{
    const int away = GetParam();
    Prepare(1);
    // The absence is counted in enumerations, so each missed look uses up one.
    mouse.restartAbsence = away;
    mouse.status = [](std::uint8_t cmd, int) -> std::optional<std::uint8_t> {
        if (cmd == 0x01) return 2;  // stop right after the looks and the 6 s
        return std::nullopt;
    };
    EXPECT_EQ(updater.RunUpdate(), 0);
    const auto sleeps = trace.Sleeps();
    // Every miss costs one second. With away 20 the twenty-first look finds the boot loader, and
    // the 6 s and five refused first-block checks follow. With away 21 all looks miss, and the
    // update ends without the 6 s wait or any check.
    if (away < 21) {
        EXPECT_EQ(sleeps, Join({{50}, Repeat(1000, away), {6000}, Repeat(20, 5)}));
    } else {
        EXPECT_EQ(sleeps, Join({{50}, Repeat(1000, 21)}));
        EXPECT_TRUE(mouse.Sent(0x01).empty());
    }
    EXPECT_EQ(trace.Lines().back(), "view failure");
}

// 20 is the longest absence that is still bridged and 21 the shortest that is not.
INSTANTIATE_TEST_SUITE_P(Looks, BootLoaderAppearingTest, ::testing::Values(0, 3, 20, 21));

TEST_F(ProcedureTest, CheckFirstBlockAndInformationHaveFiveAttemptsWithoutPauses)
{
    Prepare(1);
    // An empty result for 0x01 falls through to the rule for 0x02, so both commands are refused
    // four times and accepted on the fifth try.
    mouse.status = [](std::uint8_t cmd, int nth) {
        if (auto s = Refuse(cmd, nth, 0x01, 4)) return s;
        return Refuse(cmd, nth, 0x02, 4);
    };
    EXPECT_EQ(updater.RunUpdate(), 1);
    const auto sleeps = trace.Sleeps();
    // 2 + 5 + 5 + 2 = 14 pauses: the entry, five checks of 20 ms, five information requests of 100
    // ms, then 1000 and the 50 of the begin. No extra pause stands between tries.
    EXPECT_EQ(std::vector<long>(sleeps.begin(), sleeps.begin() + 14),
              Join({{50, 6000}, Repeat(20, 5), Repeat(100, 5), {1000, 50}}));
}

TEST_F(ProcedureTest, CheckFirstBlockFailingFiveTimesEndsTheUpdate)
{
    Prepare(1);
    mouse.status = [](std::uint8_t cmd, int nth) { return Refuse(cmd, nth, 0x01, 5); };
    EXPECT_EQ(updater.RunUpdate(), 0);
    // Five tries and no sixth; the information request must not follow a failed check.
    EXPECT_EQ(trace.Sleeps(), Join({{50, 6000}, Repeat(20, 5)}));
    EXPECT_TRUE(mouse.Sent(0x02).empty());
    EXPECT_EQ(trace.Lines().back(), "view failure");
}

TEST_F(ProcedureTest, InformationFailingFiveTimesEndsTheUpdate)
{
    Prepare(1);
    mouse.status = [](std::uint8_t cmd, int nth) { return Refuse(cmd, nth, 0x02, 5); };
    EXPECT_EQ(updater.RunUpdate(), 0);
    // The single 20 is the first-block check, which passes at once here.
    EXPECT_EQ(trace.Sleeps(), Join({{50, 6000, 20}, Repeat(100, 5)}));
    EXPECT_TRUE(mouse.Sent(0x03).empty());
}

TEST_F(ProcedureTest, BootLoaderOfAnotherProductFailsBeforeAnyBlock)
{
    Prepare(1);
    // The boot loader answers properly but names the normal-mode product instead of 0x1802, so
    // this tests the comparison and not a failed transfer.
    mouse.infoProductId = 0x1803;
    EXPECT_EQ(updater.RunUpdate(), 0);
    EXPECT_TRUE(mouse.Sent(0x03).empty());
    EXPECT_TRUE(mouse.Sent(0x06).empty());
    EXPECT_EQ(trace.Lines().back(), "view failure");
    EXPECT_FALSE(channel.HasHandle());
}

TEST_F(ProcedureTest, BeginHasFiveAttempts150MsApart)
{
    // Starting in boot-loader mode skips the entry and the checks, so the first pause belongs to
    // the begin.
    Prepare(1, 0x1802);
    mouse.status = [](std::uint8_t cmd, int nth) { return Refuse(cmd, nth, 0x03, 2); };
    EXPECT_EQ(updater.RunUpdate(), 1);
    const auto sleeps = trace.Sleeps();
    // Each try waits 50 ms for its answer, and a refused one adds 150. The third succeeds and goes
    // on to the 500 that precede the first block.
    EXPECT_EQ(std::vector<long>(sleeps.begin(), sleeps.begin() + 6),
              (std::vector<long>{50, 150, 50, 150, 50, 500}));
}

TEST_F(ProcedureTest, BeginFailingFiveTimesEndsTheUpdate)
{
    Prepare(1, 0x1802);
    mouse.status = [](std::uint8_t cmd, int nth) { return Refuse(cmd, nth, 0x03, 5); };
    EXPECT_EQ(updater.RunUpdate(), 0);
    // The 150 ms follow the last refusal too, before the update gives up.
    EXPECT_EQ(trace.Sleeps(), Join({{50, 150}, {50, 150}, {50, 150}, {50, 150}, {50, 150}}));
    // The first progress value comes after an accepted begin, so none may be shown here.
    EXPECT_TRUE(Progress().empty());
    EXPECT_EQ(trace.Lines().back(), "view failure");
}

TEST_F(ProcedureTest, BlockWriteHasFiveAttempts100MsApart)
{
    Prepare(1, 0x1802);
    mouse.status = [](std::uint8_t cmd, int nth) { return Refuse(cmd, nth, 0x06, 2); };
    EXPECT_EQ(updater.RunUpdate(), 1);
    // Two refused writes cost 60 + 100 each. The third takes its 60 and goes on to the read-back's
    // 20 and 30, the 70 after the block, then the 200 and 50 of the finish and 7000 for the
    // restart.
    EXPECT_EQ(trace.Sleeps(),
              (std::vector<long>{50, 500, 60, 100, 60, 100, 60, 20, 30, 70, 200, 50, 7000}));
    EXPECT_EQ(mouse.Sent(0x06).size(), 3u);
}

TEST_F(ProcedureTest, BlockWriteFailingFiveTimesEndsTheUpdate)
{
    Prepare(2, 0x1802);
    // The fifth refusal of the first block ends it all: no read-back, no second block, and no
    // finish that would start an incomplete firmware.
    mouse.status = [](std::uint8_t cmd, int nth) { return Refuse(cmd, nth, 0x06, 5); };
    EXPECT_EQ(updater.RunUpdate(), 0);
    EXPECT_EQ(trace.Sleeps(),
              Join({{50, 500}, {60, 100}, {60, 100}, {60, 100}, {60, 100}, {60, 100}}));
    EXPECT_TRUE(mouse.Sent(0x07).empty());
    EXPECT_TRUE(mouse.Sent(0x09).empty());
    EXPECT_EQ(trace.Lines().back(), "view failure");
}

TEST_F(ProcedureTest, FinishWaitsBeforeAndHasFiveAttempts100MsApart)
{
    Prepare(1, 0x1802);
    mouse.status = [](std::uint8_t cmd, int nth) { return Refuse(cmd, nth, 0x09, 1); };
    EXPECT_EQ(updater.RunUpdate(), 1);
    // The 200 ms before the finish are waited once. Each try then takes 50, and the refused one
    // adds 100.
    EXPECT_EQ(trace.Sleeps(), (std::vector<long>{50, 500, 60, 20, 30, 70, 200, 50, 100, 50, 7000}));
}

TEST_F(ProcedureTest, FinishFailingFiveTimesEndsTheUpdate)
{
    Prepare(1, 0x1802);
    mouse.status = [](std::uint8_t cmd, int nth) { return Refuse(cmd, nth, 0x09, 5); };
    EXPECT_EQ(updater.RunUpdate(), 0);
    EXPECT_EQ(trace.Sleeps(), Join({{50, 500, 60, 20, 30, 70, 200},
                                    {50, 100},
                                    {50, 100},
                                    {50, 100},
                                    {50, 100},
                                    {50, 100}}));
    // Every block is in the flash by now, but without an accepted finish the update still counts
    // as failed.
    EXPECT_FALSE(Saw("view success"));
    EXPECT_EQ(trace.Lines().back(), "view failure");
}

TEST_F(ProcedureTest, MouseComingBackLateIsWaitedForWithGrowingPauses)
{
    Prepare(1, 0x1802);
    // The mouse starts in boot-loader mode, so the restart after the finish is the one this
    // delays.
    mouse.restartAbsence = 3;
    EXPECT_EQ(updater.RunUpdate(), 1);
    const auto sleeps = trace.Sleeps();
    // The pause grows by 800 ms with each miss: three misses wait 800, 1600 and 2400, and the
    // fourth look finds the mouse.
    EXPECT_EQ(std::vector<long>(sleeps.end() - 4, sleeps.end()),
              (std::vector<long>{7000, 800, 1600, 2400}));
    EXPECT_EQ(trace.Lines().back(), "view current 1.10");
}

// A mouse slow to restart, back only after the eleven looks: a minute more of looks 2 s apart
// finds it, and one that runs the image is a complete update, not a failed one.
TEST_F(ProcedureTest, MouseBackAfterTheElevenLooksIsStillCheckedAndComplete)
{
    Prepare(1, 0x1802);
    // Misses the eleven looks and five of the slower ones, so the sixth slower look finds it.
    mouse.restartAbsence = 11 + 5;
    EXPECT_EQ(updater.RunUpdate(), 1);
    std::vector<long> back;
    // Eleven looks have ten pauses between them, 800 to 8000 ms.
    for (long d = 800; d <= 8000; d += 800) back.push_back(d);
    const auto sleeps = trace.Sleeps();
    // 1 + 10 + 6 = 17 pauses. The slower looks each wait first, so five misses and one hit make
    // six pauses of 2000.
    EXPECT_EQ(std::vector<long>(sleeps.end() - 17, sleeps.end()),
              Join({{7000}, back, Repeat(2000, 6)}));
    EXPECT_FALSE(Saw("view failure"));
    EXPECT_TRUE(Saw("view success"));
    EXPECT_EQ(trace.Lines().back(), "view current 1.10");
    EXPECT_FALSE(channel.HasHandle());
}

// Not back even after that minute: the firmware went in and was finished, so the user is told
// how to check it, never that the update failed, and the window may close.
TEST_F(ProcedureTest, MouseNeverBackIsToldHowToCheckNotAFailure)
{
    Prepare(1, 0x1802);
    mouse.neverBack = true;
    EXPECT_EQ(updater.RunUpdate(), kUpdateUnconfirmed);
    const auto sleeps = trace.Sleeps();
    std::vector<long> back;
    for (long d = 800; d <= 8000; d += 800) back.push_back(d);
    // Ten growing pauses and thirty of 2 s, which is the further minute: 40 at the end of the
    // trace.
    EXPECT_EQ(std::vector<long>(sleeps.end() - 40, sleeps.end()), Join({back, Repeat(2000, 30)}));
    // One enumeration for each look, 41 in all; the search made in the preparation is not in this
    // trace.
    EXPECT_EQ(trace.Only("enum").size(), 11u + 30u);
    const std::string sentence =
        "The firmware was written, but the mouse did not come back in time to show that it runs "
        "it: reconnect the mouse and check with \"vx7ctl info\" that it reports V1.10.";
    EXPECT_EQ(updater.Problem(), sentence);
    EXPECT_FALSE(Saw("view success"));
    EXPECT_FALSE(Saw("view failure"));
    const auto views = trace.Only("view ");
    // The Update button goes away and Close is enabled before the message appears.
    EXPECT_EQ(std::vector<std::string>(views.end() - 3, views.end()),
              (std::vector<std::string>{"view update hidden", "view cancel on",
                                        "view message " + sentence}));
    EXPECT_FALSE(Saw("view current 1.10"));
    EXPECT_FALSE(channel.HasHandle());
}

// Back in normal mode is not enough: the mouse must report the image's version.
TEST_F(ProcedureTest, MouseBackWithAnotherVersionEndsOnTheFailureScreen)
{
    struct Case {
        std::uint16_t back;
        int result;
    };
    // One version below the image's 1.10, one above and the same: a newer number is no more
    // accepted than an older one.
    for (const Case c : {Case{0x0109, 0}, Case{0x0111, 0}, Case{0x0110, 1}}) {
        SCOPED_TRACE(c.back);
        WriteFiles(1);
        // A round that has run leaves the mouse in normal mode, so it is put back into the boot
        // loader each time.
        mouse.productId = 0x1802;
        mouse.newVersionNumber = c.back;
        // An updater runs one update in its life, so each round needs a new one.
        FirmwareUpdater fresh(channel, view, dir.Path());
        ASSERT_EQ(fresh.PrepareUpdate(), PrepareOutcome::Ready);
        trace.Clear();
        EXPECT_EQ(fresh.RunUpdate(), c.result);
        EXPECT_EQ(Saw("view success"), c.result == 1);
        EXPECT_EQ(trace.Lines().back(), c.result == 1 ? "view current 1.10" : "view failure");
        EXPECT_FALSE(channel.HasHandle());
    }
}

TEST(ExpectedFirmwareNumber, TheImagesOwnNumberElseTheVersionText)
{
    auto image = std::make_unique<FirmwareImage>();
    // This payload does not begin with the marker, so the number has to come from the text.
    FillImage(*image, PatternPayload(100));
    struct Case {
        const char* text;
        std::optional<std::uint16_t> number;
    };
    // The number is in hundredths: 1.09 gives 109 and V0.05 gives 5. Exactly two digits must
    // follow the point, an optional V may lead, and anything left over makes the text unusable.
    const Case cases[] = {
        {"V1.10", 110},
        {"1.10", 110},
        {"v1.1", std::nullopt},  // not as the mouse reports 1.10: 1.01 or 1.10?
        {"1.09", 109},
        {"2", std::nullopt},
        {"99.99", 9999},
        {"V0.05", 5},
        {"", std::nullopt},
        {"V", std::nullopt},
        {"1.", std::nullopt},
        {"1.100", std::nullopt},
        {"100.0", std::nullopt},
        {"1.10b", std::nullopt},
        {"V 1.10", std::nullopt},
        {".5", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpectedFirmwareNumber(*image, c.text), c.number) << c.text;

    // An image that names its version itself is taken at its word.
    auto payload = PatternPayload(100);
    // The last two bytes are 0x0112, low byte first, and its hex digits are read as decimal ones:
    // 112, meaning 1.12, not 274.
    const std::uint8_t descriptor[] = {'V', 'X', '7', 'F', 0x12, 0x01};
    std::copy(std::begin(descriptor), std::end(descriptor), payload.begin());
    FillImage(*image, payload);
    // The image's 112 wins over the 110 of the text, and also over a text that gives no number.
    EXPECT_EQ(ExpectedFirmwareNumber(*image, "V1.10"), 112);
    EXPECT_EQ(ExpectedFirmwareNumber(*image, "whatever"), 112);
}

// Entry, first-block check and information request belong to the way in from normal mode. None of
// them may be sent when the boot loader already runs.
TEST_F(ProcedureTest, BootLoaderModeAtStartGoesStraightToBegin)
{
    WriteFiles(1);
    mouse.productId = 0x1802;
    ASSERT_EQ(updater.PrepareUpdate(), PrepareOutcome::Ready);
    EXPECT_EQ(updater.Mode(), DeviceMode::BootLoader);
    EXPECT_EQ(updater.RunUpdate(), 1);
    EXPECT_TRUE(mouse.Sent(0x3A).empty());
    EXPECT_TRUE(mouse.Sent(0x01).empty());
    EXPECT_TRUE(mouse.Sent(0x02).empty());
    // The current version stays as the ready screen shows it until the mouse is back.
    EXPECT_EQ(trace.Only("view current"), (std::vector<std::string>{"view current 1.10"}));
    // Byte 1 of a boot-loader request is its command.
    EXPECT_EQ(mouse.Sent(0x03).front()[1], 0x03);
}

TEST_F(ProcedureTest, FailedReadBackIsWrittenAgainAndTheUpdateGoesOn)
{
    Prepare(2, 0x1802);
    mouse.tamper = [](std::uint8_t cmd, std::vector<std::uint8_t>& reply, int nth) {
        // Spoils the first read-back reply alone. The flash holds the right data, but the updater
        // sees a difference and must write block 8 once more before going on to block 9.
        if (cmd == 0x07 && nth == 0) reply[500] ^= 0xFF;
    };
    EXPECT_EQ(updater.RunUpdate(), 1);
    EXPECT_EQ(trace.Only("set 06"),
              (std::vector<std::string>{"set 06 08", "set 06 08", "set 06 09"}));
}

// `last` is the final progress value expected for an image of `blocks` blocks.
struct ProgressCase {
    int blocks;
    int last;
};

class ProgressTest : public ProcedureTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressTest, ValuesAndBlockNumbers)
{
    const auto [blocks, last] = GetParam();
    Prepare(blocks, 0x1802);
    ASSERT_EQ(updater.RunUpdate(), 1);
    const auto progress = Progress();
    // One value after the begin and one after each block.
    ASSERT_EQ(progress.size(), static_cast<std::size_t>(blocks) + 1);
    EXPECT_EQ(progress.front(), 2);  // after BeginUpdate
    EXPECT_EQ(progress[1], 2);       // after block 0
    EXPECT_EQ(progress.back(), last);
    // The shown progress may stand still but must not go back.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    const FirmwareImage& image = updater.Image();
    const auto begin = mouse.Sent(0x03);
    ASSERT_EQ(begin.size(), 1u);
    // The begin request has the block count in byte 16 and the checksum in bytes 17 to 20.
    EXPECT_EQ(begin[0][16], blocks);
    std::uint32_t checksum = 0;
    // Goes from the top byte down, because the low byte is stored first: 78 56 34 12 becomes
    // 0x12345678.
    for (int i = 3; i >= 0; --i)
        checksum = (checksum << 8) | begin[0][17 + static_cast<std::size_t>(i)];
    EXPECT_EQ(checksum, PayloadChecksum(payload));
    const auto writes = mouse.Sent(0x06);
    ASSERT_EQ(writes.size(), static_cast<std::size_t>(blocks));
    // Both the request sent and the flash are compared, block by block. The highest number is 8 +
    // 119 = 127, so it fits in the request's byte.
    for (int j = 0; j < blocks; ++j) {
        const auto& block = image.blocks[static_cast<std::size_t>(j)];
        ASSERT_EQ(writes[j], WriteBlockRequest(block, static_cast<std::uint8_t>(8 + j))) << j;
        ASSERT_EQ(mouse.flash[8 + j], block) << j;
    }
}

// The last values equal 2 + 100 * (blocks - 1) / blocks, rounded down: 2 blocks give 2 + 50 = 52,
// 60 give 2 + 98 = 100, and 100 give 2 + 99 = 101, so the value can pass 100.
INSTANTIATE_TEST_SUITE_P(Blocks, ProgressTest,
                         ::testing::Values(ProgressCase{1, 2}, ProgressCase{2, 52},
                                           ProgressCase{60, 100}, ProgressCase{99, 100},
                                           ProgressCase{100, 101}, ProgressCase{120, 101}));

// One good release, one thing spoiled at a time: the preparation tells what and why in one
// sentence naming the file, offers Close alone, still shows the mouse's version, and nothing
// can start an update.
TEST_F(ProcedureTest, UnusableReleaseIsToldInOneSentenceWithCloseAlone)
{
    for (const UnusableRelease& c : UnusableReleases(dir.Path(), mouse)) {
        SCOPED_TRACE(c.what);
        // The emulator-image case leaves this flag set, so it is cleared before each case; the
        // good release is then restored ahead of the damage.
        mouse.reachesHardware = false;
        WriteGoodRelease(dir.Path());
        c.spoil();
        trace.Clear();
        FirmwareUpdater fresh(channel, view, dir.Path());
        EXPECT_EQ(fresh.PrepareUpdate(), c.outcome);
        EXPECT_EQ(fresh.Problem(), c.sentence);
        std::vector<std::string> lines = {"view update hidden", "view cancel on",
                                          "view message " + c.sentence, "view current 1.09"};
        // The version the release names is shown once its config.ini could be read.
        if (c.outcome == PrepareOutcome::ImageUnusable)
            lines.insert(lines.begin(), "view latest V1.10");
        // The order counts as well: the message comes before the mouse's version, so an unusable
        // release does not wait for the search to be reported.
        EXPECT_EQ(trace.Only("view "), lines);
        EXPECT_EQ(fresh.RunUpdate(), -1);
        EXPECT_FALSE(fresh.PressUpdate());
        // The list of sent requests is not cleared between cases, so this also holds for the ones
        // before.
        EXPECT_TRUE(mouse.sent.empty());
    }
}

// A release whose Version the mouse cannot report is refused before the mouse is touched: the
// window shows the Version as the release has it, tells why in one sentence and offers Close.
TEST_F(ProcedureTest, VersionTheMouseCannotReportIsRefusedInOneSentence)
{
    for (const ReleaseVersion& v : ReleaseVersions()) {
        // The list also has versions the mouse can report; those have a number and are left out
        // here.
        if (v.number) continue;
        SCOPED_TRACE("[" + v.text + "]");
        // Version is quoted so that unusual characters reach the updater as they are, and Name
        // carries the same text, so the form of the version is the one thing wrong.
        WriteFile(dir.Path() / "config.ini",
                  "[VX7]\nVersion=\"" + v.text + "\"\nName=fw_" + v.text + ".bin\n");
        // The image itself is sound and in place, so a missing or damaged file cannot be the
        // reason for the refusal.
        WriteImageFile(dir.Path() / ("fw_" + v.text + ".bin"), PatternPayload(kImageBlockSize));
        trace.Clear();
        FirmwareUpdater fresh(channel, view, dir.Path());
        EXPECT_EQ(fresh.PrepareUpdate(), PrepareOutcome::ConfigUnusable);
        const std::string sentence =
            UnreportableVersionSentence((dir.Path() / "config.ini").string(), v.text);
        EXPECT_EQ(fresh.Problem(), sentence);
        // The version line comes first although the outcome is ConfigUnusable; the spoiled
        // settings files in the test above show none.
        EXPECT_EQ(trace.Only("view "),
                  (std::vector<std::string>{"view latest " + v.text, "view update hidden",
                                            "view cancel on", "view message " + sentence,
                                            "view current 1.09"}));
        EXPECT_EQ(fresh.RunUpdate(), -1);
        EXPECT_TRUE(mouse.sent.empty());
    }
}

// The last two digits need their leading zero: 109 is 1 and 09, and without it would read 1.9.
TEST(VersionTextTest, HundredthsWithTwoDecimals)
{
    EXPECT_EQ(VersionText(109), "1.09");
    EXPECT_EQ(VersionText(100), "1.00");
    EXPECT_EQ(VersionText(10), "0.10");
    EXPECT_EQ(VersionText(1234), "12.34");
}

// The build's demo image carries the emulator's marker; on a real mouse it is refused before
// the mouse is even looked for, so the boot loader is never entered for it.
TEST_F(ProcedureTest, EmulatorImageIsRefusedOnlyOnRealHardware)
{
    struct Case {
        bool hardware;
        bool marker;
        PrepareOutcome outcome;
    };
    // All four combinations, since the marker or the real hardware alone must not cause a refusal.
    const Case cases[] = {
        {true, true, PrepareOutcome::ImageUnusable},
        {true, false, PrepareOutcome::Ready},
        {false, true, PrepareOutcome::Ready},
        {false, false, PrepareOutcome::Ready},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hardware " << c.hardware << " marker " << c.marker);
        WriteFiles(2);
        if (c.marker) {
            payload[0] = 'V', payload[1] = 'X', payload[2] = '7', payload[3] = 'F';
            // Writes the image again from the changed payload so that its checksum fits and the
            // marker alone decides.
            WriteImageFile(dir.Path() / "fw_V1.10.bin", payload);
        }
        mouse.reachesHardware = c.hardware;
        trace.Clear();
        // The count runs on through all cases, so the later comparison needs its value from just
        // before this preparation.
        const int before = mouse.Enumerations();
        FirmwareUpdater fresh(channel, view, dir.Path());
        EXPECT_EQ(fresh.PrepareUpdate(), c.outcome);
        if (c.outcome == PrepareOutcome::Ready) {
            EXPECT_TRUE(Saw("view update on"));
            continue;
        }
        EXPECT_EQ(fresh.LastImageError(), ImageError::EmulatorImage);
        EXPECT_TRUE(Saw("view message The firmware file " + (dir.Path() / "fw_V1.10.bin").string() +
                        " is made for the VX7 emulator and cannot be written to a real mouse."));
        EXPECT_FALSE(Saw("view update on"));
        EXPECT_GT(mouse.Enumerations(), before);  // only to show the mouse's version
        EXPECT_EQ(fresh.RunUpdate(), -1);
        // No case here runs an update, so the entry request must not have been sent at all.
        EXPECT_TRUE(mouse.Sent(0x3A).empty());
    }
}

// Closing the window after the write need not wait the whole minute for the mouse.
TEST_F(ProcedureTest, StopEndsTheWaitForTheMouseAfterTheWrite)
{
    Prepare(1);
    mouse.neverBack = true;
    trace.Clear();
    updater.RequestStop();
    // Called directly, so the result is the write's own: 0 even though no failure screen is shown.
    EXPECT_EQ(updater.WriteImage(), 0);
    EXPECT_FALSE(Saw("view success"));
    EXPECT_FALSE(Saw("view failure"));  // the window is going away; nothing to show
    const auto sleeps = trace.Sleeps();
    // 800 ms is the first pause between the looks for the returning mouse, so not one of them may
    // be started after a stop.
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 800L), 0);
}

}  // namespace
}  // namespace vx7::updater::test
