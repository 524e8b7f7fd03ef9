/*
 * Reads, checks and builds firmware image files, which consist of a fixed header followed by the
 * raw payload. Loading pulls a bounded file into memory, splits the payload into zero-padded
 * blocks, decodes the header and compares the stored checksum with one computed from the blocks.
 * Building runs the other way and applies limits that let the name and payload survive a later
 * load. Both directions share the header layout and the byte-sum checksum, so a change to either
 * must be made on both sides.
 */
#include "vx7/updater/firmware_image.h"

#include <algorithm>
#include <fstream>
#include <istream>
#include <sstream>

#include "vx7/base/little_endian.h"
#include "vx7/base/utf.h"
#include "vx7/device/file_io.h"

namespace vx7::updater {

namespace {

// Reads exactly `size` bytes; false on a short read.
bool ReadExactly(std::istream& in, std::uint8_t* into, std::size_t size)
{
    in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in.gcount()) == size;
}

}  // namespace

std::string_view ImageErrorText(ImageError error)
{
    switch (error) {
        case ImageError::None:
            return "ok";
        case ImageError::CannotOpen:
            return "cannot open";
        case ImageError::ShorterThanHeader:
            return "shorter than its header";
        case ImageError::TooLarge:
            return "too large";
        case ImageError::ShortRead:
            return "short read";
        case ImageError::ChecksumMismatch:
            return "checksum mismatch";
        case ImageError::EmulatorImage:
            return "made for the emulator, not for a real mouse";
    }
    // Reached for a value outside the enumeration; the switch has no default.
    return "unknown";
}

// Expects an image that has already been loaded, since it looks at the first block and not at the
// file.
bool IsEmulatorImage(const FirmwareImage& image)
{
    // The same four bytes the emulator looks for at the start of device block 8.
    constexpr std::string_view kMarker = "VX7F";
    // With fewer than four payload bytes the comparison would run into padding, so such an image
    // is never taken for an emulator one.
    if (image.payloadSize < kMarker.size()) return false;
    return std::equal(kMarker.begin(), kMarker.end(), image.blocks[0].begin());
}

std::array<std::uint8_t, image_header::kSize> EncodeImageHeader(const ImageHeader& header)
{
    using namespace image_header;
    // Starting from zeros matters: a name shorter than its field gets its terminator from the
    // bytes left untouched.
    std::array<std::uint8_t, kSize> bytes{};
    PutLe16(bytes, 0, kHeaderMark);
    PutLe32(bytes, kInfoWordOffset, header.headerInfo.word);
    PutLe16(bytes, kInfoHalf0Offset, header.headerInfo.halves[0]);
    PutLe16(bytes, kInfoHalf1Offset, header.headerInfo.halves[1]);
    PutLe16(bytes, kInfoHalf2Offset, header.headerInfo.halves[2]);
    PutLe32(bytes, kExpectedChecksumOffset, header.expectedChecksum);
    // A longer name is cut to the field, and one that fills it has no terminator.
    // DecodeImageHeader accepts both.
    const std::size_t units = std::min(header.name.size(), kNameUnits);
    for (std::size_t i = 0; i < units; ++i)
        PutLe16(bytes, kNameOffset + 2 * i, static_cast<std::uint16_t>(header.name[i]));
    return bytes;
}

ImageHeader DecodeImageHeader(std::span<const std::uint8_t, image_header::kSize> bytes)
{
    using namespace image_header;
    ImageHeader header;
    header.headerInfo.word = GetLe32(bytes, kInfoWordOffset);
    header.headerInfo.halves = {GetLe16(bytes, kInfoHalf0Offset), GetLe16(bytes, kInfoHalf1Offset),
                                GetLe16(bytes, kInfoHalf2Offset)};
    header.expectedChecksum = GetLe32(bytes, kExpectedChecksumOffset);
    // A name that fills the field without a terminator is cut at the field's end.
    for (std::size_t i = 0; i < kNameUnits; ++i) {
        const auto unit = static_cast<char16_t>(GetLe16(bytes, kNameOffset + 2 * i));
        if (unit == 0) break;
        header.name += unit;
    }
    return header;
}

// A plain sum of bytes in 32 bits, wrapping on overflow: 1, 2 and 255 give 258. The order of the
// bytes does not affect it.
std::uint32_t PayloadChecksum(std::span<const std::uint8_t> payload)
{
    std::uint32_t sum = 0;
    for (std::uint8_t b : payload) sum += b;
    return sum;
}

std::uint32_t ImageChecksum(const FirmwareImage& image)
{
    // Keeps the index inside the block array even if blockCount was set wrongly; a count of -1
    // gives a sum of 0.
    const int count = std::clamp(image.blockCount, 0, kMaxImageBlocks);
    std::uint32_t sum = 0;
    for (int i = 0; i < count; ++i)
        sum += PayloadChecksum(image.blocks[static_cast<std::size_t>(i)]);
    return sum;
}

// Returns 1 on success and 0 with error set on failure. The image is filled in as reading
// proceeds, so after a failure it may hold a mixture of new and old contents and must not be used.
int ReadFirmwareImage(std::istream& in, FirmwareImage& image, ImageError& error)
{
    error = ImageError::None;
    // The length is needed before anything is stored, so the stream must be seekable.
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    // A failed tellg gives -1. It has to be caught here, because the unsigned cast below would
    // turn it into a huge length.
    if (length < 0 || !in) {
        error = ImageError::ShortRead;
        return 0;
    }
    std::array<std::uint8_t, image_header::kSize> header{};
    if (static_cast<std::uint64_t>(length) < image_header::kSize ||
        !ReadExactly(in, header.data(), header.size())) {
        error = ImageError::ShorterThanHeader;
        return 0;
    }
    // Cannot wrap below zero, since a length shorter than the header has already been refused.
    const auto payloadSize = static_cast<std::uint64_t>(length) - image_header::kSize;
    // The block buffer holds 120 blocks: refuse a larger payload before storing any of it.
    if (payloadSize > kMaxPayloadSize) {
        error = ImageError::TooLarge;
        return 0;
    }
    image.payloadSize = static_cast<std::uint32_t>(payloadSize);
    image.blockCount = static_cast<std::int32_t>(payloadSize / kImageBlockSize);
    const std::size_t remainder = payloadSize % kImageBlockSize;

    for (std::int32_t i = 0; i < image.blockCount; ++i) {
        ImageBlock& block = image.blocks[static_cast<std::size_t>(i)];
        // Clears whatever an earlier load into the same image left in the block.
        block.fill(0);
        if (!ReadExactly(in, block.data(), block.size())) {
            error = ImageError::ShortRead;
            return 0;
        }
    }
    if (remainder > 0) {
        // The old count is the index of the extra block, so it is used before being raised. A
        // payload of two full blocks and 10 bytes goes from a count of 2 to 3, and block 2 holds
        // those 10 bytes followed by zeros.
        ImageBlock& block = image.blocks[static_cast<std::size_t>(image.blockCount)];
        ++image.blockCount;
        block.fill(0);
        if (!ReadExactly(in, block.data(), remainder)) {
            error = ImageError::ShortRead;
            return 0;
        }
    }

    const ImageHeader decoded = DecodeImageHeader(header);
    image.headerInfo = decoded.headerInfo;
    image.expectedChecksum = decoded.expectedChecksum;
    image.imageName = Utf16ToUtf8Lossy(decoded.name);
    // The sum covers whole blocks, padding included. Zeros add nothing, so it equals the
    // PayloadChecksum that BuildFirmwareImageFile stored for the unpadded payload.
    image.checksum = ImageChecksum(image);
    if (image.checksum != image.expectedChecksum) {
        error = ImageError::ChecksumMismatch;
        return 0;
    }
    return 1;
}

int LoadFirmwareImage(const std::string& path, FirmwareImage& image, ImageError& error,
                      std::string* problem)
{
    std::string bytes;
    std::string why;
    // Room for one byte past the largest image, so an oversized file is still called too large.
    switch (ReadBoundedFile(path, image_header::kSize + kMaxPayloadSize + 1, bytes, why)) {
        case BoundedRead::Ok:
            break;
        case BoundedRead::CannotOpen:
            error = ImageError::CannotOpen;
            // The text is set in this case alone; after other failures the caller has just the
            // error code.
            if (problem) *problem = why;
            return 0;
        case BoundedRead::TooLarge:
            error = ImageError::TooLarge;
            return 0;
    }
    std::istringstream in(std::move(bytes), std::ios::binary);
    return ReadFirmwareImage(in, image, error);
}

// Nothing is written to out until every check has passed, so a refused call leaves it unchanged.
// An empty payload is accepted and gives a file holding just the header.
PackError BuildFirmwareImageFile(std::span<const std::uint8_t> payload, std::string_view name,
                                 std::vector<std::uint8_t>& out)
{
    std::u16string units;
    if (!Utf8ToUtf16(name, units)) return PackError::NameNotText;
    // One unit is kept free for the terminator, so a name of exactly kNameUnits is refused.
    if (units.size() >= image_header::kNameUnits) return PackError::NameTooLong;
    // DecodeImageHeader stops at the first zero unit, so a name containing one would come back
    // shortened.
    if (units.find(u'\0') != std::u16string::npos) return PackError::NameNotText;
    if (payload.size() > kMaxPayloadSize) return PackError::TooLarge;
    ImageHeader header;
    header.headerInfo.word = static_cast<std::uint32_t>(payload.size());
    header.expectedChecksum = PayloadChecksum(payload);
    header.name = units;
    const auto bytes = EncodeImageHeader(header);
    out.assign(bytes.begin(), bytes.end());
    out.insert(out.end(), payload.begin(), payload.end());
    return PackError::None;
}

}  // namespace vx7::updater
