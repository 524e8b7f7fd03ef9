#pragma once
// The firmware image file: a 40-byte header (checksum, name) and the payload, which is held in
// memory as up to 120 blocks of 1024 bytes. Reader and writer live side by side here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vx7/device/boot_loader_layout.h"

namespace vx7::updater {

inline constexpr std::size_t kMaxPayloadSize = kMaxImageBlocks * kImageBlockSize;

// Header layout, declared once. Little-endian throughout.
namespace image_header {
inline constexpr std::size_t kSize = 40;
inline constexpr std::size_t kInfoWordOffset = 2;           // u32
inline constexpr std::size_t kInfoHalf0Offset = 6;          // u16
inline constexpr std::size_t kInfoHalf1Offset = 8;          // u16
inline constexpr std::size_t kInfoHalf2Offset = 10;         // u16
inline constexpr std::size_t kExpectedChecksumOffset = 12;  // u32
inline constexpr std::size_t kNameOffset = 16;
inline constexpr std::size_t kNameSize = 24;  // UTF-16LE, zero-terminated inside the field
inline constexpr std::size_t kNameUnits = kNameSize / 2;
// What the pack tool writes into bytes 0-1: the header's own length, so a reader of the raw file
// can tell where the payload starts. The updater does not read them.
inline constexpr std::uint16_t kHeaderMark = kSize;
static_assert(kNameOffset + kNameSize == kSize);
static_assert(kExpectedChecksumOffset + 4 == kNameOffset);
static_assert(kInfoHalf2Offset + 2 == kExpectedChecksumOffset);
}  // namespace image_header

// Header bytes 2-11 as read; nothing in the system interprets them. The pack tool writes the
// payload length into `word` and zeros into the rest.
struct HeaderInfo {
    std::uint32_t word = 0;
    std::array<std::uint16_t, 3> halves{};
    friend bool operator==(const HeaderInfo&, const HeaderInfo&) = default;
};

// The decoded 40-byte header.
struct ImageHeader {
    HeaderInfo headerInfo;
    std::uint32_t expectedChecksum = 0;
    std::u16string name;  // at most 12 units; cut at the first zero unit
};

// The in-memory image. Large (120 KiB): keep it on the heap or inside an object that is.
struct FirmwareImage {
    std::uint32_t payloadSize = 0;
    std::int32_t blockCount = 0;
    std::array<ImageBlock, kMaxImageBlocks> blocks{};
    HeaderInfo headerInfo;
    std::uint32_t expectedChecksum = 0;
    std::uint32_t checksum = 0;
    std::string imageName;  // UTF-8
};

enum class ImageError {
    None,
    CannotOpen,
    ShorterThanHeader,
    TooLarge,  // over 120 blocks: refused before any block is stored
    ShortRead,
    ChecksumMismatch,
    EmulatorImage,  // carries the emulator's marker and the mouse is real: refused
};

// "cannot open", "shorter than its header", "too large", "short read", "checksum mismatch",
// "made for the emulator, not for a real mouse".
[[nodiscard]] std::string_view ImageErrorText(ImageError error);

[[nodiscard]] std::array<std::uint8_t, image_header::kSize> EncodeImageHeader(
    const ImageHeader& header);
// `bytes` must hold at least the header; nothing past the name field is read.
[[nodiscard]] ImageHeader DecodeImageHeader(
    std::span<const std::uint8_t, image_header::kSize> bytes);

// True when the payload starts with the emulator's firmware marker "VX7F". Such an image is a
// demo for the emulator and must never be written to a real mouse.
[[nodiscard]] bool IsEmulatorImage(const FirmwareImage& image);

// The 32-bit sum of every byte of blocks 0..blockCount-1 (the zero fill adds nothing).
[[nodiscard]] std::uint32_t ImageChecksum(const FirmwareImage& image);
// The same sum over raw payload bytes; what a writer puts into the header.
[[nodiscard]] std::uint32_t PayloadChecksum(std::span<const std::uint8_t> payload);

// Reads an image from `in` (positioned at the file's start). 1 = loaded and checked, 0 = failed
// with `error` saying why. A failed load may leave part of `image` filled.
[[nodiscard]] int ReadFirmwareImage(std::istream& in, FirmwareImage& image, ImageError& error);
// Opens `path` as raw bytes and reads it as above: a regular file of at most one image's size.
// For CannotOpen, `problem` (when given) says why in a few words.
[[nodiscard]] int LoadFirmwareImage(const std::string& path, FirmwareImage& image,
                                    ImageError& error, std::string* problem = nullptr);

enum class PackError { None, NameTooLong, NameNotText, TooLarge };

// The bytes of an image file: header (payload checksum, name, header info) and the payload.
// The name is UTF-8 of at most 11 UTF-16 units, so its terminator fits the field.
[[nodiscard]] PackError BuildFirmwareImageFile(std::span<const std::uint8_t> payload,
                                               std::string_view name,
                                               std::vector<std::uint8_t>& out);

}  // namespace vx7::updater
