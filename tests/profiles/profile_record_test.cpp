#include "vx7/profiles/profile_record.h"

#include <gtest/gtest.h>

namespace vx7 {
namespace {

TEST(ProfileRecord, ConstructionGivesTheStartingProfileUnderItsFirstName)
{
    const ProfileRecord r;
    // Every field the file holds is proven by the golden file of the starting profile; the
    // record as constructed differs from it only in its name.
    EXPECT_EQ(r.filePath, "");
    EXPECT_EQ(r.name, u"profile");
    const ProfileRecord startup = StartupProfile();
    EXPECT_EQ(startup.name, u"Default Profile");
    ProfileRecord renamed = startup;
    renamed.name = u"profile";
    EXPECT_EQ(renamed, r);
}

TEST(ProfileRecord, ColoursKeepRedInTheLowByte)
{
    EXPECT_EQ(ColourRed(0x15C4FD), 253);
    EXPECT_EQ(ColourGreen(0x15C4FD), 196);
    EXPECT_EQ(ColourBlue(0x15C4FD), 21);
    EXPECT_EQ(MakeColour(28, 124, 57), 0x397C1C);
    EXPECT_EQ(ColourRed(-1), 255);  // stray high bits do not leak into a channel
}

TEST(ResetProfile, RestoresEveryDefaultButKeepsThePath)
{
    ProfileRecord r = StartupProfile();
    r.filePath = "/data/Quorvex/VX7/Profiles/Mine.profile";
    r.name = u"Mine";
    r.onboardProfile = 3;
    r.cpiX[2] = 12000;
    r.ledColour[1] = 5;
    r.fileSetting = 9;
    r.buttons[0] = {0, 255, 0, 0};
    r.buttons[5].button = 7;
    ResetProfile(r);
    ProfileRecord expected;
    expected.filePath = "/data/Quorvex/VX7/Profiles/Mine.profile";
    EXPECT_EQ(r, expected);
    EXPECT_EQ(r.name, u"profile");
}

}  // namespace
}  // namespace vx7
