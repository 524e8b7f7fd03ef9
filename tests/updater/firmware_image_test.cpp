// The image file: layout, blocks and zero fill, checksum, refusals, and the pack/load round trip.

#include "vx7/updater/firmware_image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fake_mouse.h"
#include "sim_process.h"
#include "vx7/base/utf.h"

namespace vx7::updater {
namespace {

// EXPECT rather than ASSERT, because ASSERT needs a void function. A failed build is reported, but
// the test carries on with whatever ended up in the vector.
std::vector<std::uint8_t> ImageFile(std::span<const std::uint8_t> payload,
                                    std::string_view name = "VX7 1.10")
{
    std::vector<std::uint8_t> file;
    EXPECT_EQ(BuildFirmwareImageFile(payload, name, file), PackError::None);
    return file;
}

// Returns the reader's own result: 1 for a loaded image, 0 for a refused one, with the reason in
// error. The string is built from an iterator pair, so zero bytes in the image do not end it
// early.
int Read(const std::vector<std::uint8_t>& file, FirmwareImage& image, ImageError& error)
{
    std::istringstream in(std::string(file.begin(), file.end()));
    return ReadFirmwareImage(in, image, error);
}

TEST(FirmwareImageTest, HeaderGoldenBytes)
{
    ImageHeader header;
    header.headerInfo.word = 0x04030201;
    header.headerInfo.halves = {0x0605, 0x0807, 0x0A09};
    header.expectedChecksum = 0x11223344;
    header.name = u"AB";
    // Offsets 0-1 hold the header size, 0x0028 = 40. The word follows at 2-5, the three halves at
    // 6-11, the checksum at 12-15 and twelve UTF-16 units of name at 16-39. Every number goes low
    // byte first, so 0x11223344 becomes 44 33 22 11.
    const std::array<std::uint8_t, 40> expected = {
        0x28, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x44, 0x33,
        0x22, 0x11, 'A',  0x00, 'B',  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(EncodeImageHeader(header), expected);

    const ImageHeader back = DecodeImageHeader(expected);
    EXPECT_EQ(back.headerInfo, header.headerInfo);
    EXPECT_EQ(back.expectedChecksum, header.expectedChecksum);
    EXPECT_EQ(back.name, header.name);
}

TEST(FirmwareImageTest, ChecksumIsStoredLittleEndianAtOffset12)
{
    const std::vector<std::uint8_t> payload = {1, 2, 3};
    const auto file = ImageFile(payload);
    // 1 + 2 + 3 = 6, and the low byte comes first.
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 12, file.begin() + 16),
              (std::vector<std::uint8_t>{6, 0, 0, 0}));
    auto image = std::make_unique<FirmwareImage>();
    ImageError error{};
    ASSERT_EQ(Read(file, *image, error), 1);
    EXPECT_EQ(image->checksum, 6u);
    EXPECT_EQ(ImageChecksum(*image), 6u);
}

struct SizeCase {
    std::size_t payload;
    int blocks;
};

TEST(FirmwareImageTest, PayloadIsCutIntoBlocksWithZeroFill)
{
    // The block count is the size divided by 1024, rounded up: 1023 and 1024 bytes both take one
    // block, 2049 takes three, and 122880 is exactly 120 full blocks.
    const SizeCase cases[] = {{0, 0},    {1, 1},    {1023, 1},    {1024, 1},
                              {2048, 2}, {2049, 3}, {122880, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        const auto payload = test::PatternPayload(c.payload);
        auto image = std::make_unique<FirmwareImage>();
        for (auto& b : image->blocks) b.fill(0xAB);  // leftovers must not count
        ImageError error{};
        ASSERT_EQ(Read(ImageFile(payload), *image, error), 1) << ImageErrorText(error);
        EXPECT_EQ(image->blockCount, c.blocks);
        EXPECT_EQ(image->payloadSize, c.payload);
        EXPECT_EQ(image->checksum, PayloadChecksum(payload));
        // Runs to the end of the last used block, not just of the payload. With 2049 bytes it
        // compares 3072, and the last 1023 must have turned from 0xAB to zero. Blocks past
        // blockCount are not looked at.
        for (std::size_t i = 0; i < static_cast<std::size_t>(c.blocks) * kImageBlockSize; ++i) {
            const std::uint8_t want = i < payload.size() ? payload[i] : 0;
            ASSERT_EQ(image->blocks[i / kImageBlockSize][i % kImageBlockSize], want) << i;
        }
    }
}

TEST(FirmwareImageTest, EmptyPayloadLoadsOnlyWithZeroChecksum)
{
    auto file = ImageFile({});
    auto image = std::make_unique<FirmwareImage>();
    ImageError error{};
    ASSERT_EQ(Read(file, *image, error), 1);
    EXPECT_EQ(image->blockCount, 0);
    EXPECT_EQ(image->checksum, 0u);
    // Offset 12 is the lowest byte of the stored checksum, so the file now claims 1 while its
    // empty payload still sums to 0.
    file[12] = 1;
    EXPECT_EQ(Read(file, *image, error), 0);
    EXPECT_EQ(error, ImageError::ChecksumMismatch);
}

// One good file, one change at a time.
class ImageFileChangeTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, and file is built from payload, so
    // payload has to stay above it.
    std::vector<std::uint8_t> payload = test::PatternPayload(3000);
    std::vector<std::uint8_t> file = ImageFile(payload);
    std::unique_ptr<FirmwareImage> image = std::make_unique<FirmwareImage>();
    ImageError error = ImageError::None;
};

TEST_F(ImageFileChangeTest, AnyPayloadByteMatters)
{
    // The first payload byte, one in the second block (payload index 1500) and the last one in the
    // third. Flipping the lowest bit moves the sum by exactly one, so the stored checksum can no
    // longer match.
    for (std::size_t at : {std::size_t{40}, std::size_t{40 + 1500}, file.size() - 1}) {
        auto changed = file;
        changed[at] ^= 0x01;
        EXPECT_EQ(Read(changed, *image, error), 0) << at;
        EXPECT_EQ(error, ImageError::ChecksumMismatch);
    }
}

TEST_F(ImageFileChangeTest, HeaderBytesOutsideTheChecksumDoNot)
{
    // Covers the size field (0, 1), the word (2), the halves (7, 11) and the name (16, 30, 39).
    // Offsets 12 to 15 are left out because they hold the checksum itself. That 0 and 1 may change
    // shows the reader does not insist on the stored header size.
    for (std::size_t at : {0, 1, 2, 7, 11, 16, 30, 39}) {
        auto changed = file;
        changed[at] ^= 0x5A;
        EXPECT_EQ(Read(changed, *image, error), 1) << at;
    }
}

TEST_F(ImageFileChangeTest, ShorterThanItsHeader)
{
    // One byte short of the 40-byte header.
    file.resize(39);
    EXPECT_EQ(Read(file, *image, error), 0);
    EXPECT_EQ(error, ImageError::ShorterThanHeader);
}

TEST_F(ImageFileChangeTest, OverCapacityIsRefusedBeforeAnyBlockIsStored)
{
    // One byte over the limit. The added 0x11 bytes also spoil the checksum, so getting TooLarge
    // shows that the size is judged first.
    file.resize(40 + kMaxPayloadSize + 1, 0x11);
    for (auto& b : image->blocks) b.fill(0xAB);
    // A count no load would produce. Finding it again afterwards proves the refused read left the
    // field alone.
    image->blockCount = -7;
    EXPECT_EQ(Read(file, *image, error), 0);
    EXPECT_EQ(error, ImageError::TooLarge);
    EXPECT_EQ(image->blockCount, -7);
    for (const auto& b : image->blocks) ASSERT_EQ(b[0], 0xAB);
}

TEST_F(ImageFileChangeTest, MissingFileCannotBeOpened)
{
    EXPECT_EQ(LoadFirmwareImage("/nonexistent/vx7/fw.bin", *image, error), 0);
    EXPECT_EQ(error, ImageError::CannotOpen);
}

TEST(FirmwareImageNameTest, FullFieldWithoutTerminatorIsCutAtTwelve)
{
    // The payload right behind the field is text too; it must not join the name.
    const std::vector<std::uint8_t> payload = {'Z', 0, 'Z', 0};
    auto file = ImageFile(payload);
    // Fills all twelve units, offsets 16 to 39, with 'a' to 'l', leaving no zero unit to end the
    // name. The checksum does not cover the header, so the file still loads without being
    // repacked.
    for (std::size_t i = 0; i < 12; ++i) {
        file[16 + 2 * i] = static_cast<std::uint8_t>('a' + i);
        file[16 + 2 * i + 1] = 0;
    }
    auto image = std::make_unique<FirmwareImage>();
    ImageError error{};
    ASSERT_EQ(Read(file, *image, error), 1) << ImageErrorText(error);
    EXPECT_EQ(image->imageName, "abcdefghijkl");
}

TEST(FirmwareImageNameTest, Utf16IsReadAsText)
{
    auto image = std::make_unique<FirmwareImage>();
    ImageError error{};
    // The name takes seven units, since the emoji needs a surrogate pair.
    ASSERT_EQ(Read(ImageFile({}, "Mäus 😀"), *image, error), 1);
    EXPECT_EQ(image->imageName, "Mäus 😀");
    // An unpaired surrogate becomes a replacement character, not broken bytes.
    EXPECT_EQ(Utf16ToUtf8Lossy(u"a\xD800z"), "a\xEF\xBF\xBDz");
}

TEST(FirmwareImagePackTest, RefusesWhatTheFormatCannotCarry)
{
    std::vector<std::uint8_t> out;
    // Eleven units fit and twelve do not: the packer keeps the last unit of the field for a
    // terminating zero. The reader is more lenient and accepts a full field.
    EXPECT_EQ(BuildFirmwareImageFile({}, "12345678901", out), PackError::None);
    EXPECT_EQ(BuildFirmwareImageFile({}, "123456789012", out), PackError::NameTooLong);
    // The byte 0xFF never occurs in valid UTF-8.
    EXPECT_EQ(BuildFirmwareImageFile({}, "\xFF", out), PackError::NameNotText);
    EXPECT_EQ(BuildFirmwareImageFile({}, std::string_view("a\0b", 3), out), PackError::NameNotText);
    const std::vector<std::uint8_t> big(kMaxPayloadSize + 1);
    EXPECT_EQ(BuildFirmwareImageFile(big, "x", out), PackError::TooLarge);
}

TEST(FirmwareImagePackTest, PackedFileLoadsBackFromDisk)
{
    vx7::test::TempDir dir;
    // 5000 bytes make five blocks, the last with 904 payload bytes and 120 of zero fill.
    const auto payload = test::PatternPayload(5000, 9);
    const auto file = ImageFile(payload, "VX7 V1.10");
    const std::string path = (dir.Path() / "fw_V1.10.bin").string();
    {
        // The inner scope closes the stream, so all bytes are on disk before the file is loaded.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()),
                  static_cast<std::streamsize>(file.size()));
    }
    auto image = std::make_unique<FirmwareImage>();
    ImageError error{};
    ASSERT_EQ(LoadFirmwareImage(path, *image, error), 1);
    EXPECT_EQ(image->imageName, "VX7 V1.10");
    // The packer puts the payload size, here 5000, in the header word.
    EXPECT_EQ(image->headerInfo.word, payload.size());
    EXPECT_EQ(image->expectedChecksum, PayloadChecksum(payload));
    std::vector<std::uint8_t> back;
    for (int i = 0; i < image->blockCount; ++i)
        back.insert(back.end(), image->blocks[static_cast<std::size_t>(i)].begin(),
                    image->blocks[static_cast<std::size_t>(i)].end());
    // Drops the zero fill of the last block; without this the 5120 joined bytes could not equal
    // the payload.
    back.resize(image->payloadSize);
    EXPECT_EQ(back, payload);
}

}  // namespace
}  // namespace vx7::updater
