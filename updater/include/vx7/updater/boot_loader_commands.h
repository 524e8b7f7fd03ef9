#pragma once
// The boot loader's command set, and the one normal-mode command of the update program
// (restart into the boot loader), as the host sends them. The bytes themselves are laid out in
// vx7/device/boot_loader_layout.h, which the emulator shares.
//
// Results: the reply's status byte (1 done, 4 busy, anything else failure), 2 when the request
// could not be sent, 0 when the reply could not be read - unless a command says otherwise.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "vx7/device/boot_loader_layout.h"
#include "vx7/device/hid_channel.h"
#include "vx7/updater/firmware_image.h"

namespace vx7::updater {

inline constexpr int kResultNoReply = 0;
inline constexpr int kResultDone = 1;
inline constexpr int kResultNotSent = 2;  // also a failure status of the boot loader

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
