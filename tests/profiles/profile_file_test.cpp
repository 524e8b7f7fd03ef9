/*
 * Checks the profile file format from both sides, comparing the bytes written for a record with a
 * golden file and reading good and damaged bytes back. A record goes through ProfileToBytes and
 * WriteProfile to the disk, and comes back through ReadProfile, or through TakeProfile from a
 * ByteStream. These calls return 1 for success and 0 for refusal, and a refused read must leave
 * the caller's record as it was. Further tests cover the stream's number parsing and growth, the
 * making of folders, and what a write does to whatever already stands at its target.
 */
#include "vx7/profiles/profile_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "test_support.h"

namespace vx7 {
namespace {

using test::FromHex;
using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;

// A record with every field off its default, so a field that is dropped or swapped shows.
ProfileRecord UnusualRecord()
{
    ProfileRecord r;
    r.filePath = "/not/in/the/file";
    r.onboardProfile = 4;
    // Twelve UTF-16 units, not eleven characters, because the last one needs a surrogate pair. A
    // count of characters in place of units would cut the name and shift every field behind it.
    r.name = u"Sniper \u00e9\u4e2d \U0001F5B1";
    r.setting22 = -123456;
    // Above 0x7FFF, so a read through a signed 16-bit type would come back negative.
    r.setting21 = 0xFEDC;
    r.ledByte0 = 1;
    r.ledByte1 = 2;
    r.ledByte2 = 3;
    r.ledBrightness = 50;
    r.ledByte3 = 5;
    r.ledByte4 = 6;
    r.ledByte5 = 7;
    r.ledColour = {0, -1, std::numeric_limits<std::int32_t>::min()};
    r.cpiLedColour = {std::numeric_limits<std::int32_t>::max(), 0x010203, 0x00FFFFFF, 42};
    r.setting86 = 0x86;
    r.setting50 = 0x50;
    r.cpiStepOff = {255, 0, -7, 1 << 30};
    r.cpiX = {50, 65535, 1234, 16000};
    r.cpiY = {16000, 0, 4321, 50};
    r.setting71 = 71;
    r.setting72 = 0xFF;
    r.fileSetting = -9;
    r.setting88 = 200;
    r.setting69 = 0x69696969;
    r.liftOffCode = kLiftOff3mm;
    r.smoothing = 1;
    r.setting89 = 0;
    r.buttons[0] = {0, 2, 5, 0xE0};
    // The button number differs from the slot here and in slot 5, so a reader that filled it in
    // from the index would fail.
    r.buttons[1] = {7, 1, -1, 0xFFFF};
    r.buttons[2] = {2, 255, 0, 0};
    r.buttons[3] = {3, 3, 12, 0};
    r.buttons[4] = {4, 1, 254, 0};
    r.buttons[5] = {250, 9, 243, 1};
    return r;
}

TEST(ProfileFile, DefaultProfileIsTheGoldenFile)
{
    const std::vector<std::uint8_t> golden = FromHex(test::kDefaultProfileHex);
    ASSERT_EQ(golden.size(), 297u);
    // The bytes in memory and the file on disk are checked apart, which tells a format error from
    // a writing error.
    EXPECT_EQ(ProfileToBytes(StartupProfile()), golden);

    ScratchFolder folder;
    const std::string path = folder / "Default Profile.profile";
    ASSERT_EQ(WriteProfile(StartupProfile(), path), 1);
    EXPECT_EQ(ReadBytes(path), golden);
}

TEST(ProfileFile, ReadingTheGoldenFileGivesTheDefaults)
{
    ScratchFolder folder;
    const std::string path = folder / "p.profile";
    WriteBytes(path, FromHex(test::kDefaultProfileHex));
    // Starting from a record with odd values means that a field the reader forgets keeps its odd
    // value and breaks the comparison.
    ProfileRecord record = UnusualRecord();
    ASSERT_EQ(ReadProfile(path, record), 1);
    ProfileRecord expected = StartupProfile();
    expected.filePath = "/not/in/the/file";  // the file does not hold it
    EXPECT_EQ(record, expected);
}

TEST(ProfileFile, EveryFieldSurvivesAWriteAndARead)
{
    ScratchFolder folder;
    const std::string path = folder / "odd.profile";
    const ProfileRecord written = UnusualRecord();
    ASSERT_EQ(WriteProfile(written, path), 1);
    ProfileRecord read;
    // The path is not stored in the file, so it is copied by hand; without this the records could
    // not compare equal.
    read.filePath = written.filePath;
    ASSERT_EQ(ReadProfile(path, read), 1);
    EXPECT_EQ(read, written);

    // The length follows from the name and the colour texts.
    std::size_t digits = 0;
    for (std::int32_t c : written.ledColour) digits += std::to_string(c).size();
    for (std::int32_t c : written.cpiLedColour) digits += std::to_string(c).size();
    // Colours are stored as decimal text, two bytes for each character, the minus sign included.
    // Here ledColour takes 1 + 2 + 11 characters and cpiLedColour 10 + 5 + 8 + 2, so 39 in all or
    // 78 bytes, and the name adds 24.
    EXPECT_EQ(ReadBytes(path).size(), kProfileFixedBytes + 2 * written.name.size() + 2 * digits);
}

TEST(ProfileFile, Setting88TravelsAsASignExtendedInt16)
{
    ProfileRecord record;
    record.setting88 = 200;
    const std::vector<std::uint8_t> bytes = ProfileToBytes(record);
    // setting88 sits after setting71 (4), setting72 (1), fileSetting (4) at the fixed tail.
    const std::size_t at = bytes.size() - 66 - 1 - 4 - 2 - 1 - 4 - 2;
    // 200 is 0xC8, which is -56 as a signed byte. Widened to 16 bits that is 0xFFC8, stored low
    // byte first as C8 FF.
    EXPECT_EQ(bytes[at], 0xC8);
    EXPECT_EQ(bytes[at + 1], 0xFF);

    std::vector<std::uint8_t> patched = bytes;
    patched[at + 1] = 0x12;  // only the low byte is taken
    ByteStream stream(patched);
    ProfileRecord back;
    ASSERT_EQ(TakeProfile(stream, back), 1);
    // Taking both bytes would give 0x12C8, or 4808.
    EXPECT_EQ(back.setting88, 200);
}

TEST(ProfileFile, RefusesWhatIsNotAWholeProfile)
{
    const std::vector<std::uint8_t> good = FromHex(test::kDefaultProfileHex);
    const ProfileRecord before = UnusualRecord();

    // Every cut, from nothing to one byte short, is refused and changes nothing.
    for (std::size_t length = 0; length < good.size(); ++length) {
        ByteStream stream(std::span(good.data(), length));
        ProfileRecord record = before;
        // The cuts fall inside every part of the file, so an unchanged record shows that nothing
        // is handed over until the whole profile has been read.
        ASSERT_EQ(TakeProfile(stream, record), 0) << "length " << length;
        ASSERT_EQ(record, before) << "length " << length;
    }

    struct Case {
        const char* what;
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
    };
    // Each case overwrites bytes in place and keeps the length at 297. A name count of 255 would
    // need 510 bytes, more than the whole file. Twice 2^31 - 1 does not fit a signed 32-bit
    // integer, so a length check that doubled the count in that type could be fooled.
    const std::vector<Case> cases = {
        {"another magic", 3, {0x02}},
        {"a name count past the end", 4, {0xFF, 0x00, 0x00, 0x00}},
        {"a name count of 2^31 - 1", 4, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"a colour count past the end", 50, {0x00, 0x10, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<long>(c.offset));
        ByteStream stream(bytes);
        ProfileRecord record = before;
        EXPECT_EQ(TakeProfile(stream, record), 0) << c.what;
        EXPECT_EQ(record, before) << c.what;
    }

    ScratchFolder folder;
    // One record goes through all four failing reads and is compared once at the end, so a change
    // made by any of them shows.
    ProfileRecord record = before;
    WriteBytes(folder / "short.profile", {0xB1, 0x3C, 0x34});
    EXPECT_EQ(ReadProfile(folder / "short.profile", record), 0);
    EXPECT_EQ(ReadProfile(folder / "missing.profile", record), 0);
    EXPECT_EQ(ReadProfile(folder.Path(), record), 0);  // a folder
    EXPECT_EQ(ReadProfile("", record), 0);
    EXPECT_EQ(record, before);
}

TEST(ProfileFile, ANameCountWithTheTopBitSetCountsAsEmpty)
{
    // With an empty name the count is followed by no text, so the later fields still line up once
    // the count is altered.
    ProfileRecord record;
    record.name = u"";
    std::vector<std::uint8_t> bytes = ProfileToBytes(record);
    // Byte 7 is the highest byte of the little-endian count at offset 4, which makes the count
    // negative as a signed 32-bit number.
    bytes[7] = 0x80;  // count 0x80000000
    ByteStream stream(bytes);
    ProfileRecord back = UnusualRecord();
    ASSERT_EQ(TakeProfile(stream, back), 1);
    EXPECT_EQ(back.name, u"");
}

TEST(ProfileFile, TrailingBytesAreIgnored)
{
    std::vector<std::uint8_t> bytes = FromHex(test::kDefaultProfileHex);
    bytes.push_back(0x99);
    ByteStream stream(bytes);
    ProfileRecord record;
    ASSERT_EQ(TakeProfile(stream, record), 1);
    EXPECT_EQ(record.name, kDefaultProfileName);
}

TEST(ByteStream, DecimalsReadLikeTextToInteger)
{
    struct Case {
        std::u16string text;
        std::int32_t value;
    };
    // Leading white space and one sign are accepted, reading stops at the first character that is
    // not a digit, and text without digits gives 0. Values out of range are clamped to the int32
    // limits. The lowest one is written as a subtraction because 2147483648 does not fit an int.
    const std::vector<Case> cases = {
        {u"1426685", 1426685},
        {u"-42", -42},
        {u"+7", 7},
        {u"  12x", 12},
        {u"\t-3", -3},
        {u"abc", 0},
        {u"", 0},
        {u"-", 0},
        {u"99999999999", 2147483647},
        {u"-99999999999", -2147483647 - 1},
        {u"0042", 42},
        {u"\u0661\u0662", 0},  // other scripts' digits are not digits here
    };
    for (const Case& c : cases) {
        ByteStream stream(16);
        stream.AppendString(c.text);
        // Starts at -1 so that an expected 0 must really have been stored.
        std::int32_t value = -1;
        // True even for "abc" and for empty text: the result does not tell whether the text was a
        // number.
        ASSERT_TRUE(stream.TakeDecimal(value));
        EXPECT_EQ(value, c.value);
    }
}

// The need is the size of the piece being appended, not the shortfall. One byte asks for 2, so the
// kilobyte wins; 2000 characters take 4 + 4000 bytes with their count, and twice 4004 is the
// larger. The capacity ends at 9036 for a length of 4009.
TEST(ByteStream, GrowsByTheLargerOfTwiceTheNeedAndAKilobyte)
{
    ByteStream stream(4);
    stream.AppendInt32(1);
    EXPECT_EQ(stream.Capacity(), 4);
    stream.AppendByte(2);
    EXPECT_EQ(stream.Capacity(), 4 + 1024);
    stream.AppendString(std::u16string(2000, u'x'));
    EXPECT_EQ(stream.Capacity(), 4 + 1024 + 2 * 4004);
    EXPECT_EQ(stream.Length(), 5 + 4004);
}

TEST(EnsureFolder, CreatesEveryMissingFolderButNotAFileName)
{
    ScratchFolder folder;
    // The last part has no dot, so it is taken for a folder and made as well.
    EnsureFolder(folder / "a/b/c");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "a/b/c"));

    // A dot in the last part marks it as a file name, so only the folders above it are made. A
    // folder whose own name holds a dot is therefore not created when it comes last.
    EnsureFolder(folder / "x/y/file.dat");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "x/y"));
    EXPECT_FALSE(std::filesystem::exists(folder / "x/y/file.dat"));

    // A dot before the last separator belongs to a folder name.
    EnsureFolder(folder / "v1.2/z");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "v1.2/z"));
}

TEST(WriteProfile, AFailedWriteLeavesTheOldFile)
{
    ScratchFolder folder;
    const std::string path = folder / "p.profile";
    ASSERT_EQ(WriteProfile(StartupProfile(), path), 1);
    // A folder where the file's folder should be: nothing can be written.
    test::WriteText(folder / "blocker", "x");
    EXPECT_EQ(WriteProfile(StartupProfile(), folder / "blocker/p.profile"), 0);
    // The target itself is a folder: the rename fails, the folder stays.
    std::filesystem::create_directories(folder / "dir.profile/inner");
    // The folder inside makes the target non-empty, so its survival shows that the failed write
    // did not clear the way first.
    EXPECT_EQ(WriteProfile(StartupProfile(), folder / "dir.profile"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "dir.profile/inner"));
    // Nothing half-written stays behind.
    EXPECT_EQ(test::FolderNames(folder.Path()),
              (std::vector<std::string>{"blocker", "dir.profile", "p.profile"}));
    EXPECT_EQ(ReadBytes(path), FromHex(test::kDefaultProfileHex));
}

TEST(WriteProfile, ReplacesALinkInsteadOfWritingThroughIt)
{
    ScratchFolder folder;
    test::WriteText(folder / "elsewhere.txt", "keep me");
    std::filesystem::create_symlink(folder / "elsewhere.txt", folder / "p.profile");
    ASSERT_EQ(WriteProfile(StartupProfile(), folder / "p.profile"), 1);
    // Checked before the size, because reading through a surviving link would also find 297 bytes.
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "p.profile"));
    EXPECT_EQ(ReadBytes(folder / "p.profile").size(), 297u);
    // "keep me" is 7 bytes; a write that followed the link would have left 297.
    EXPECT_EQ(ReadBytes(folder / "elsewhere.txt").size(), 7u);
}

}  // namespace
}  // namespace vx7
