/*
 * Pins down the byte layout of the mouse's settings block and the conversion in both directions.
 * ProfileToBlock writes a record into a block, narrowing values to bytes, dimming LED colours and
 * filtering button kinds; BlockToProfile copies the device's fields into an existing record and
 * leaves the rest of it alone. The two are not exact inverses: dimmed colours and button kinds
 * that are not written do not come back as they were. The default block, spelled out by offset,
 * serves as the reference.
 */
#include "vx7/profiles/settings_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "test_support.h"

namespace vx7 {
namespace {

// The default block, byte by byte: every byte not listed is 0.
std::map<std::size_t, std::vector<std::uint8_t>> DefaultBlockBytes()
{
    // Each key is the offset of the first byte in a run. Two-byte values have the low byte first:
    // 0x90, 0x01 at 52 is 400. The CPI stages start at 51, 60, 81 and 91, and the fourth LED
    // colour lies at 196, away from the three that begin at 37. The run at 101 holds six button
    // entries of seven bytes: kind, code, key low, key high, two zeros and 0x0F.
    return {
        {17, {0x00, 0x04, 0x00, 0x00}},
        {21, {0x01, 0x01}},
        {26, {0x0D}},
        {30, {0x0D}},
        {37, {0xFD, 0xC4, 0x15, 0x0D, 0x37, 0x3B, 0x89, 0x0D, 0xCE, 0x06, 0x06, 0x0D}},
        {50, {0x02, 0x00, 0x90, 0x01, 0x90, 0x01}},
        {60, {0x00, 0x20, 0x03, 0x20, 0x03}},
        {70, {0x06}},
        {81, {0x00, 0x40, 0x06, 0x40, 0x06, 0x04, 0x00, 0x00, 0x01}},
        {91, {0x00, 0x80, 0x0C, 0x80, 0x0C}},
        {101, {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x0F,
               0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x0F,
               0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x09, 0xF1, 0x00, 0x00, 0x00, 0x00, 0x0F}},
        {196, {0x1C, 0x7C, 0x39, 0x0D}},
        {204, {0x0D}},
        {209, {0x0D}},
        {214, {0x0D}},
        {219, {0x0D}},
        {224, {0x0D}},
        {229, {0x0D}},
    };
}

SettingsBlock ExpectedDefaultBlock()
{
    // The braces zero the whole block, which is what gives the unlisted bytes their 0.
    SettingsBlock block{};
    for (const auto& [offset, bytes] : DefaultBlockBytes()) {
        for (std::size_t i = 0; i < bytes.size(); ++i) block[offset + i] = bytes[i];
    }
    return block;
}

TEST(ProfileToBlock, DefaultRecordGivesTheGoldenBlock)
{
    const SettingsBlock expected = ExpectedDefaultBlock();
    const SettingsBlock block = ProfileToBlock(ProfileRecord{});
    // Comparing byte by byte makes a failure name the offset that differs.
    for (std::size_t i = 0; i < kSettingsBlockSize; ++i) {
        EXPECT_EQ(block[i], expected[i]) << "byte " << i;
    }
    EXPECT_EQ(DefaultSettingsBlock(), expected);
}

TEST(ProfileToBlock, FieldsLandOnTheirBytes)
{
    ProfileRecord record;
    record.onboardProfile = 3;
    record.setting21 = 0x1234;      // low byte only
    record.setting22 = 0x7FFFFF05;  // low byte only
    record.setting50 = 0xA5;
    // Each stage takes five bytes: this value, then X and Y with the low byte first. Here -1 goes
    // out as 255, and 16000, which is 0x3E80, as 0x80, 0x3E.
    record.cpiStepOff = {0, 255, 0, -1};
    record.cpiX = {50, 16000, 0x0102, 0xFFFF};
    record.cpiY = {100, 15950, 0x0304, 1};
    record.setting69 = 0x169;
    record.liftOffCode = kLiftOff3mm;
    record.setting71 = -2;
    record.setting72 = 0xEE;
    record.setting86 = 7;
    record.smoothing = 1;
    record.setting88 = 200;
    record.setting89 = 0x89;
    // The two values combine to 0x33, which the loop below expects in each of the twelve LED flag
    // bytes.
    record.ledByte1 = 0x30;
    record.ledByte2 = 0x03;
    const SettingsBlock b = ProfileToBlock(record);
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[21], 0x34);
    EXPECT_EQ(b[22], 0x05);
    EXPECT_EQ(b[50], 0xA5);
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 51, b.begin() + 56),
              (std::vector<std::uint8_t>{0, 50, 0, 100, 0}));
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 60, b.begin() + 65),
              (std::vector<std::uint8_t>{255, 0x80, 0x3E, 0x4E, 0x3E}));
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 81, b.begin() + 86),
              (std::vector<std::uint8_t>{0, 2, 1, 4, 3}));
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 91, b.begin() + 96),
              (std::vector<std::uint8_t>{255, 0xFF, 0xFF, 1, 0}));
    EXPECT_EQ(b[69], 0x69);
    EXPECT_EQ(b[70], 11);
    EXPECT_EQ(b[71], 0xFE);
    EXPECT_EQ(b[72], 0xEE);
    EXPECT_EQ(b[73], 0);
    EXPECT_EQ(b[86], 7);
    EXPECT_EQ(b[87], 1);
    EXPECT_EQ(b[88], 200);
    EXPECT_EQ(b[89], 0x89);
    for (std::size_t flag : {26, 30, 40, 44, 48, 199, 204, 209, 214, 219, 224, 229}) {
        EXPECT_EQ(b[flag], 0x33) << "LED flag at " << flag;
    }
    // Nothing beyond the used part.
    for (std::size_t i = 230; i < kSettingsBlockSize; ++i) ASSERT_EQ(b[i], 0) << "byte " << i;
}

TEST(ProfileToBlock, BrightnessScalesTheCpiLedColours)
{
    struct Case {
        std::uint8_t brightness;
        std::vector<std::uint8_t> firstEntry;
    };
    // Of these values 25 and 50 dim the colour, while 75, 100 and even 0 leave it as it is. At 50
    // a channel falls to about a third: 253 becomes 83.
    const std::vector<Case> cases = {
        {25, {32, 19, 2}},   {50, {83, 64, 6}},    {100, {253, 196, 21}},
        {0, {253, 196, 21}}, {75, {253, 196, 21}},
    };
    for (const Case& c : cases) {
        ProfileRecord record;
        record.ledBrightness = c.brightness;
        const SettingsBlock block = ProfileToBlock(record);
        EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 37, block.begin() + 40), c.firstEntry)
            << "brightness " << int(c.brightness);
    }
    ProfileRecord dim;
    dim.ledBrightness = 25;
    dim.cpiLedColour[3] = MakeColour(255, 255, 255);
    const SettingsBlock block = ProfileToBlock(dim);
    // White shows that 25 does not treat the channels alike: green falls to 25, red and blue to
    // 33. The flag byte after the colour is not dimmed.
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 196, block.begin() + 200),
              (std::vector<std::uint8_t>{33, 25, 33, 0x0D}));

    // Read back, the record holds the dimmed colour: nothing undoes the scaling.
    ProfileRecord back = dim;
    BlockToProfile(ProfileToBlock(dim), back);
    EXPECT_EQ(back.cpiLedColour[0], MakeColour(32, 19, 2));
}

TEST(ProfileToBlock, OnlyKindsTheMouseKnowsAreWritten)
{
    struct Case {
        ButtonBinding binding;
        std::vector<std::uint8_t> entry;
    };
    // A binding lists button, kind, code and key. Kinds 0, 1, 2, 9 and 255 are written, and the
    // others tried here become 0, 0. The kind has to be tested before it is cut to a byte, or 258
    // and -1 would pass as 2 and 255.
    const std::vector<Case> cases = {
        {{0, 1, 255, 0}, {1, 255, 0, 0, 0, 0, 15}},         // wheel
        {{0, 2, 5, 0x1234}, {2, 5, 0x34, 0x12, 0, 0, 15}},  // Ctrl+Alt + key
        {{0, 0, 2, 0x1234}, {0, 2, 0, 0, 0, 0, 15}},        // key only for kind 2
        {{0, 9, 241, 0}, {9, 241, 0, 0, 0, 0, 15}},
        {{0, 255, 0, 0}, {255, 0, 0, 0, 0, 0, 15}},
        {{0, 3, 7, 9}, {0, 0, 0, 0, 0, 0, 15}},         // macro
        {{0, 31, 1, 0}, {0, 0, 0, 0, 0, 0, 15}},        // button default
        {{0, 256 + 2, 1, 4}, {0, 0, 0, 0, 0, 0, 15}},   // not kind 2
        {{0, -1, 1, 4}, {0, 0, 0, 0, 0, 0, 15}},        // not kind 255
        {{0, 2, 0x105, 4}, {2, 0x05, 4, 0, 0, 0, 15}},  // code's low byte
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ProfileRecord record;
        record.buttons[4] = cases[i].binding;
        const SettingsBlock block = ProfileToBlock(record);
        // Entry 4 starts at 101 + 28 = 129; the seventh, checked below, starts at 101 + 42 = 143.
        const std::size_t at = 101 + 7 * 4;
        EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + at, block.begin() + at + 7),
                  cases[i].entry)
            << "case " << i;
        // The seventh entry is always zero.
        EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 143, block.begin() + 150),
                  std::vector<std::uint8_t>(7, 0));
    }
}

TEST(BlockToProfile, TakesExactlyTheDeviceFields)
{
    // The values set here fit the space they have in the block, so the trip through it loses
    // nothing and a difference points to the wrong field being read or skipped.
    ProfileRecord source;
    source.onboardProfile = 2;
    source.setting21 = 0xAB;
    source.setting22 = 0x44;
    source.setting50 = 9;
    source.setting86 = 8;
    source.setting88 = 200;
    source.setting89 = 0;
    source.smoothing = 1;
    source.cpiStepOff = {255, 0, 255, 0};
    source.cpiX = {100, 200, 300, 16000};
    source.cpiY = {150, 250, 350, 15000};
    source.setting69 = 0x7F;
    source.setting71 = 0x81;
    source.setting72 = 0xC3;
    source.liftOffCode = kLiftOff3mm;
    source.cpiLedColour = {MakeColour(1, 2, 3), MakeColour(4, 5, 6), MakeColour(7, 8, 9),
                           MakeColour(10, 11, 12)};
    source.buttons[0] = {0, 1, 255, 0};
    source.buttons[1] = {1, 2, 3, 0x0504};
    source.buttons[5] = {5, 255, 0, 0};

    ProfileRecord target;
    target.filePath = "/some/where.profile";
    target.name = u"Kept";
    target.fileSetting = 77;
    target.ledByte0 = 0xA0;
    target.ledByte1 = 0xA1;
    target.ledByte2 = 0xA2;
    // A dimming value in the target must have no effect: colours are scaled on writing, by the
    // source's brightness, and not on reading.
    target.ledBrightness = 25;
    target.ledByte3 = 0xA3;
    target.ledByte4 = 0xA4;
    target.ledByte5 = 0xA5;
    target.ledColour = {1, 2, 3};
    // 99 differs from the button numbers in source, so a read that touched this field would show.
    for (auto& b : target.buttons) b.button = 99;

    ProfileRecord expected = source;
    expected.filePath = target.filePath;
    expected.name = target.name;
    expected.fileSetting = target.fileSetting;
    expected.ledByte0 = target.ledByte0;
    expected.ledByte1 = target.ledByte1;
    expected.ledByte2 = target.ledByte2;
    expected.ledBrightness = target.ledBrightness;
    expected.ledByte3 = target.ledByte3;
    expected.ledByte4 = target.ledByte4;
    expected.ledByte5 = target.ledByte5;
    expected.ledColour = target.ledColour;
    for (auto& b : expected.buttons) b.button = 99;  // never changed by a read

    BlockToProfile(ProfileToBlock(source), target);
    EXPECT_EQ(target, expected);
}

TEST(BlockToProfile, WidensBytesWithoutSign)
{
    // The bytes from 0x80 up would turn negative if widened as signed: 0x80 has to give 128, not
    // -128. A cpiStepOff of -1, written as 255, therefore reads back as 255.
    SettingsBlock block = DefaultSettingsBlock();
    block[22] = 0xFF;
    block[21] = 0xFE;
    block[87] = 0x80;
    block[51] = 0xFF;
    block[69] = 0x90;
    block[71] = 0xA0;
    block[73] = 0x55;  // not read
    ProfileRecord record;
    BlockToProfile(block, record);
    EXPECT_EQ(record.setting22, 255);
    EXPECT_EQ(record.setting21, 254);
    EXPECT_EQ(record.smoothing, 128);
    EXPECT_EQ(record.cpiStepOff[0], 255);
    EXPECT_EQ(record.setting69, 0x90);
    EXPECT_EQ(record.setting71, 0xA0);
    // Byte 73 holds 0x55, so the 0 shows that setting72 is not read one byte too far along.
    EXPECT_EQ(record.setting72, 0);
}

TEST(BlockToProfile, BindingsOfOtherKindsKeepTheirValuesButLoseTheKey)
{
    ProfileRecord record;
    record.buttons[2] = {2, 2, 1, 0x2A};
    record.buttons[3] = {3, 2, 4, 0x2B};

    SettingsBlock block = ProfileToBlock(record);
    // Button 2's entry starts at 101 + 14 = 115. Its key 0x2A is still in the block at 117, yet
    // the record ends up with key 0; its kind 2 and code 1 stay, and the arriving 0x44 is not
    // taken.
    block[101 + 7 * 2] = 3;  // kind 3 arrives
    block[101 + 7 * 2 + 1] = 0x44;
    BlockToProfile(block, record);
    EXPECT_EQ(record.buttons[2], (ButtonBinding{2, 2, 1, 0}));
    EXPECT_EQ(record.buttons[3], (ButtonBinding{3, 2, 4, 0x2B}));

    // A binding of kind 3 goes out as 0, 0 and so reads back as kind 0, code 0.
    ProfileRecord macro;
    macro.buttons[1] = {1, 3, 12, 0};
    ProfileRecord back = macro;
    BlockToProfile(ProfileToBlock(macro), back);
    EXPECT_EQ(back.buttons[1], (ButtonBinding{1, 0, 0, 0}));
}

}  // namespace
}  // namespace vx7
