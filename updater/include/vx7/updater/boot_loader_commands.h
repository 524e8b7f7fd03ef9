#pragma once
// The boot loader's command set, and the one normal-mode command of the update program
// (restart into the boot loader). Shared with the emulator, so both sides agree on every byte.
//
// Results: the reply's status byte (1 done, 4 busy, anything else failure), 2 when the request
// could not be sent, 0 when the reply could not be read - unless a command says otherwise.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "vx7/device/hid_channel.h"
#include "vx7/device/mouse_commands.h"
#include "vx7/updater/firmware_image.h"

namespace vx7::updater {

inline constexpr std::uint16_t bootloaderProductId = kProductIdBootLoader;

// The value the mouse's firmware requires in bytes 5-6 (little-endian) of the entry request
// before it restarts into its boot loader. Agreed with the firmware; the emulator checks it.
inline constexpr std::uint16_t entryGuard = 0xB00C;

// Image block j lives in device block firstFlashBlock + j; blocks 0-7 hold the boot loader.
inline constexpr int firstFlashBlock = 8;
inline constexpr int kFlashBlocks = 128;
static_assert(firstFlashBlock + kMaxImageBlocks == kFlashBlocks);

inline constexpr int kResultNoReply = 0;
inline constexpr int kResultDone = 1;
inline constexpr int kResultNotSent = 2;  // also a failure status of the boot loader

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

// How long the mouse gets between a request and the read of its reply.
namespace boot_wait {
inline constexpr Milliseconds kEnter{50};
inline constexpr Milliseconds kCheckFirstBlock{20};
inline constexpr Milliseconds kReadInfo{100};
inline constexpr Milliseconds kBegin{50};
inline constexpr Milliseconds kWriteBlock{60};
inline constexpr Milliseconds kReadBlock{20};
inline constexpr Milliseconds kFinish{50};
inline constexpr Milliseconds kAfterReadBack{30};  // VerifyBlock, before comparing
inline constexpr int kRewrites = 10;
inline constexpr Milliseconds kRewriteBusyStep{100};
}  // namespace boot_wait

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
[[nodiscard]] std::uint16_t BlockSum(std::span<const std::uint8_t> block);
// The device block number of image block j (firstFlashBlock + j, one byte).
[[nodiscard]] std::uint8_t DeviceBlockNumber(int imageBlock);

// Request builders, shared with tests that check them byte for byte.
[[nodiscard]] std::vector<std::uint8_t> EnterBootloaderRequest();
[[nodiscard]] std::vector<std::uint8_t> BootRequest(std::uint8_t command);
[[nodiscard]] std::vector<std::uint8_t> CheckFirstBlockRequest(const ImageBlock& block0);
[[nodiscard]] std::vector<std::uint8_t> BeginUpdateRequest(std::int32_t blockCount,
                                                           std::uint32_t checksum);
[[nodiscard]] std::vector<std::uint8_t> WriteBlockRequest(const ImageBlock& block,
                                                          std::uint8_t deviceBlock);
[[nodiscard]] std::vector<std::uint8_t> ReadBlockRequest(std::uint8_t deviceBlock);

// Normal mode: 1 if a 64-byte reply was read, else 2; the reply's content is not examined.
[[nodiscard]] int EnterBootloader(HidChannel& channel);
// The status byte, but 2 if the echoed data differ from block 0 in any byte.
[[nodiscard]] int CheckFirstBlock(HidChannel& channel, const ImageBlock& block0);
// The status byte; `info` holds reply bytes 16-63 when a reply was read.
[[nodiscard]] int ReadBootloaderInfo(HidChannel& channel, BootloaderInfo& info);
[[nodiscard]] int BeginUpdate(HidChannel& channel, std::int32_t blockCount, std::uint32_t checksum);
[[nodiscard]] int WriteBlock(HidChannel& channel, const ImageBlock& block,
                             std::uint8_t deviceBlock);
// The status byte; `reply` holds the whole 1041-byte reply when it is 1.
[[nodiscard]] int ReadBlock(HidChannel& channel, std::uint8_t deviceBlock,
                            std::vector<std::uint8_t>& reply);
[[nodiscard]] int FinishUpdate(HidChannel& channel);
// Reads the block back; writes it again (up to 10 times) when data or sum differ. 1 = good or
// rewritten, 0 = the read-back failed (nothing written), 2 = every rewrite failed.
[[nodiscard]] int VerifyBlock(HidChannel& channel, const ImageBlock& block,
                              std::uint8_t deviceBlock);

// Vendor and product id of an information block.
[[nodiscard]] std::uint16_t InfoVendorId(const BootloaderInfo& info);
[[nodiscard]] std::uint16_t InfoProductId(const BootloaderInfo& info);

}  // namespace vx7::updater
