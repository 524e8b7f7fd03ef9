#pragma once
// The boot loader's report layout, declared once for both sides: the update core builds its
// requests from it and the emulator answers by it. It lives with the device link so that the
// emulator needs nothing of the update program. Ids, offsets, the entry guard and the flash
// geometry; no host logic.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "vx7/device/mouse_commands.h"

namespace vx7 {

inline constexpr std::size_t kImageBlockSize = 1024;
// The boot loader carries block numbers and the block count in one byte each; device blocks
// 8..127 hold the firmware.
inline constexpr int kMaxImageBlocks = 120;

using ImageBlock = std::array<std::uint8_t, kImageBlockSize>;

inline constexpr std::uint16_t bootloaderProductId = kProductIdBootLoader;

// The value the mouse's firmware requires in bytes 5-6 (little-endian) of the entry request
// before it restarts into its boot loader. Agreed with the firmware; the emulator checks it.
inline constexpr std::uint16_t entryGuard = 0xB00C;

// Image block j lives in device block firstFlashBlock + j; blocks 0-7 hold the boot loader.
inline constexpr int firstFlashBlock = 8;
inline constexpr int kFlashBlocks = 128;
static_assert(firstFlashBlock + kMaxImageBlocks == kFlashBlocks);

// The normal-mode entry request (64 bytes, report id 0xA1).
namespace entry_report {
inline constexpr std::size_t kGuardOffset = 5;  // u16, entryGuard
inline constexpr std::size_t kTailOffset = 7;
inline constexpr std::uint8_t kTail = 0x32;
static_assert(kTailOffset < report::kShortLength);
}  // namespace entry_report

// The boot-loader report: 1041 bytes, report id 0xA0, both ways.
namespace boot_report {
inline constexpr std::size_t kLength = 1041;
inline constexpr std::uint8_t kId = 0xA0;
inline constexpr std::size_t kIdOffset = 0;
inline constexpr std::size_t kCommandOffset = 1;
inline constexpr std::size_t kStatusOffset = 1;       // reply
inline constexpr std::size_t kBlockNumberOffset = 2;  // 0x06, 0x07; 0x01 carries kFirstBlockMark
inline constexpr std::size_t kBlockSumOffset = 3;     // u16, 0x06
inline constexpr std::size_t kReplySumOffset = 6;     // u16, reply to 0x07
inline constexpr std::size_t kDataOffset = 16;
inline constexpr std::size_t kDataSize = kImageBlockSize;
inline constexpr std::size_t kBlockCountOffset = 16;  // 0x03
inline constexpr std::size_t kChecksumOffset = 17;    // u32, 0x03
inline constexpr std::size_t kInfoOffset = 16;        // reply to 0x02
inline constexpr std::size_t kInfoSize = 48;
inline constexpr std::uint8_t kFirstBlockMark = 0x01;
static_assert(kDataOffset + kDataSize + 1 == kLength);
static_assert(kReplySumOffset + 2 <= kDataOffset);
static_assert(kChecksumOffset + 4 <= kLength);
static_assert(kLength == report::kLongLength);
}  // namespace boot_report

namespace boot_command {
inline constexpr std::uint8_t kCheckFirstBlock = 0x01;
inline constexpr std::uint8_t kReadInfo = 0x02;
inline constexpr std::uint8_t kBegin = 0x03;
inline constexpr std::uint8_t kWriteBlock = 0x06;
inline constexpr std::uint8_t kReadBlock = 0x07;
inline constexpr std::uint8_t kFinish = 0x09;
}  // namespace boot_command

// The information block of 0x02: vendor id and product id, each little-endian; the rest is the
// boot loader's own.
namespace info_block {
inline constexpr std::size_t kVendorOffset = 0;
inline constexpr std::size_t kProductOffset = 2;
}  // namespace info_block
using BootloaderInfo = std::array<std::uint8_t, boot_report::kInfoSize>;

// Where this family's firmware carries its own version number: payload bytes 0-3 hold the
// marker "VX7F", bytes 4-5 the HID version number (0x0110 for 1.10), little-endian. The
// emulator reports that number after an update; a payload without the marker keeps the old one.
namespace firmware_descriptor {
inline constexpr std::array<std::uint8_t, 4> kMarker{'V', 'X', '7', 'F'};
inline constexpr std::size_t kMarkerOffset = 0;
inline constexpr std::size_t kVersionOffset = 4;
inline constexpr std::size_t kSize = 6;
}  // namespace firmware_descriptor

// The 16-bit byte sum of one block.
[[nodiscard]] inline std::uint16_t BlockSum(std::span<const std::uint8_t> block)
{
    std::uint32_t sum = 0;
    for (std::uint8_t b : block) sum += b;
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

}  // namespace vx7
