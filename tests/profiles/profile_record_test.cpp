#include "vx7/profiles/profile_record.h"

#include <gtest/gtest.h>

namespace vx7 {
namespace {

TEST(ProfileRecord, ConstructionGivesTheDefaults)
{
    const ProfileRecord r;
    EXPECT_EQ(r.filePath, "");
    EXPECT_EQ(r.name, u"profile");
    EXPECT_EQ(r.onboardProfile, 0);
    EXPECT_EQ(r.setting22, 1);
    EXPECT_EQ(r.setting21, 1);
    EXPECT_EQ(r.ledByte0, 0x0F);
    EXPECT_EQ(r.ledByte1, 0x0C);
    EXPECT_EQ(r.ledByte2, 0x01);
    EXPECT_EQ(r.ledBrightness, 100);
    EXPECT_EQ(r.ledByte3, 1);
    EXPECT_EQ(r.ledByte4, 1);
    EXPECT_EQ(r.ledByte5, 1);
    EXPECT_EQ(r.ledColour, (std::array<std::int32_t, 3>{0x15C4FD, 0x15C4FD, 0x15C4FD}));
    EXPECT_EQ(r.cpiLedColour,
              (std::array<std::int32_t, 4>{0x15C4FD, 0x893B37, 0x0606CE, 0x397C1C}));
    EXPECT_EQ(r.setting86, 4);
    EXPECT_EQ(r.setting50, 2);
    EXPECT_EQ(r.cpiStepOff, (std::array<std::int32_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(r.cpiX, (std::array<std::uint16_t, 4>{400, 800, 1600, 3200}));
    EXPECT_EQ(r.cpiY, r.cpiX);
    EXPECT_EQ(r.setting71, 0);
    EXPECT_EQ(r.setting72, 0);
    EXPECT_EQ(r.fileSetting, 0);
    EXPECT_EQ(r.setting88, 0);
    EXPECT_EQ(r.setting69, 0);
    EXPECT_EQ(r.liftOffCode, 6);
    EXPECT_EQ(r.smoothing, 0);
    EXPECT_EQ(r.setting89, 1);
    const ButtonBinding bindings[] = {
        {0, 0, 1, 0}, {1, 0, 2, 0}, {2, 0, 4, 0}, {3, 0, 16, 0}, {4, 0, 8, 0}, {5, 9, 241, 0},
    };
    for (std::size_t b = 0; b < kButtonCount; ++b) EXPECT_EQ(r.buttons[b], bindings[b]) << b;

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
