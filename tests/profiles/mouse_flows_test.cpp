// The device half of reading and applying a profile, against the real emulator.

#include "vx7/profiles/mouse_flows.h"

#include <gtest/gtest.h>

#include <string>

#include "sim_process.h"
#include "test_support.h"
#include "vx7/base/clock.h"
#include "vx7/base/hex_dump.h"
#include "vx7/device/hid_channel.h"
#include "vx7/device/sim_transport.h"
#include "vx7/profiles/profile_file.h"
#include "vx7/profiles/profile_store.h"
#include "vx7/profiles/settings_block.h"

namespace vx7 {
namespace {

// The members build in the order they are declared, and each leans on the ones above it: the
// transport needs the emulator's socket, the channel needs the transport and the clock. Moving
// sim_ or transport_ further down would hand out things not yet built.
class MouseFlows : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test talks to an
    // emulator that did not start.
    void SetUp() override { ASSERT_TRUE(sim_.Running()); }

    test::SimProcess sim_;
    SimTransport transport_{sim_.Socket()};
    FakeClock clock_;
    HidChannel channel_{transport_, clock_};
    test::ScratchFolder files_;
};

TEST_F(MouseFlows, WrittenBlockIsReadBackOverTheRecordKeepingWhatTheMouseDoesNotHold)
{
    ProfileRecord applied = StartupProfile();
    applied.cpiX = applied.cpiY = {450, 900, 2400, 12000};
    applied.smoothing = 1;
    const SettingsBlock block = ProfileToBlock(applied);
    ASSERT_TRUE(WriteBlockToMouse(channel_, block, applied.onboardProfile).Ok());

    // The emulator's own dump is compared first, so a mistake that writing and reading share
    // cannot cancel itself out in the read below.
    EXPECT_EQ(sim_.Ctl("dump-block"), HexDump(block));

    // A second record starts from the default CPI values, so finding 450, 900, 2400 and 12000 in
    // it proves they came from the mouse. The name and ledByte0 differ from the defaults to show
    // that the read does not reset them.
    ProfileRecord record = StartupProfile();
    record.name = u"Mine";
    record.ledByte0 = 0x42;
    const FlowResult read = ReadMouseIntoRecord(channel_, record);
    ASSERT_TRUE(read.Ok()) << read.message;
    EXPECT_TRUE(read.message.empty());
    EXPECT_EQ(record.cpiX, applied.cpiX);
    EXPECT_EQ(record.smoothing, 1);
    EXPECT_EQ(record.name, u"Mine");
    EXPECT_EQ(record.ledByte0, 0x42);
}

TEST_F(MouseFlows, AMissingOrRefusingMouseLeavesRecordAndMouseAsTheyWere)
{
    const std::string before = sim_.Ctl("dump-block");
    ProfileRecord changed = StartupProfile();
    changed.cpiX[0] = 5000;
    const SettingsBlock block = ProfileToBlock(changed);

    struct Case {
        const char* setup;
        FlowStatus status;
    };
    for (const Case& c : {Case{"unplug", FlowStatus::kNoMouse},
                          Case{"fail 1 access-denied", FlowStatus::kFailed}}) {
        SCOPED_TRACE(c.setup);
        sim_.Ctl(c.setup);
        ProfileRecord record = StartupProfile();
        const FlowResult read = ReadMouseIntoRecord(channel_, record);
        EXPECT_EQ(read.status, c.status);
        EXPECT_FALSE(read.message.empty());
        // Compared as blocks, so this covers just the fields that a block carries.
        EXPECT_EQ(ProfileToBlock(record), ProfileToBlock(StartupProfile()));

        // The setup is sent again so that the write meets the same condition as the read, even if
        // the read has used it up.
        sim_.Ctl(c.setup);
        const FlowResult write = WriteBlockToMouse(channel_, block, 0);
        EXPECT_EQ(write.status, c.status);
        EXPECT_FALSE(write.message.empty());
        // The mouse must be back before its block can be compared, and before the next case
        // starts.
        sim_.Ctl("plug");
        EXPECT_EQ(sim_.Ctl("dump-block"), before);
    }
}

TEST_F(MouseFlows, SaveRecordWritesTheProfileAndListOrNamesTheFolderItCouldNotUse)
{
    ProfileRecord record = StartupProfile();
    record.name = u"Saved";
    const std::string data = files_ / "data";
    const FlowResult saved = SaveRecord(record, data);
    ASSERT_TRUE(saved.Ok()) << saved.message;
    ProfileRecord loaded = StartupProfile();
    // The startup name is not "Saved", so the name checked next can only come from the file.
    ASSERT_EQ(LoadSavedProfile(loaded, data), 1);
    EXPECT_EQ(loaded.name, u"Saved");

    // A data folder below a plain file cannot be made.
    test::WriteText(files_ / "plain", "x");
    const std::string blocked = files_ / "plain/data";
    const FlowResult failed = SaveRecord(record, blocked);
    EXPECT_EQ(failed.status, FlowStatus::kFailed);
    EXPECT_NE(failed.message.find(ProfileFolder(blocked)), std::string::npos) << failed.message;
}

}  // namespace
}  // namespace vx7
