#pragma once
// The normal-mode commands: status, read settings block, write settings block, commit.
// Each returns 1 for success and 2 for failure.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vx7/device/hid_channel.h"

namespace vx7 {

inline constexpr std::uint16_t kVendorId = 0x22D4;
inline constexpr std::uint16_t kProductIdNormal = 0x1803;
inline constexpr std::uint16_t kProductIdBootLoader = 0x1802;

inline constexpr int kCommandOk = 1;
inline constexpr int kCommandFailed = 2;

inline constexpr std::size_t kSettingsBlockSize = 1024;
using SettingsBlock = std::array<std::uint8_t, kSettingsBlockSize>;

// Report layout, declared once.
namespace report {
inline constexpr std::size_t kShortLength = 64;
inline constexpr std::size_t kLongLength = 1041;
inline constexpr std::uint8_t kShortId = 0xA1;  // also requests the long block reply
inline constexpr std::uint8_t kLongId = 0xA0;
inline constexpr std::size_t kIdOffset = 0;
inline constexpr std::size_t kCommandOffset = 1;
inline constexpr std::size_t kProfileOffset = 5;
inline constexpr std::size_t kStatusValueOffset = 16;
inline constexpr std::size_t kBlockOffset = 16;
static_assert(kBlockOffset + kSettingsBlockSize + 1 == kLongLength);
static_assert(kStatusValueOffset < kShortLength);
}  // namespace report

namespace command {
inline constexpr std::uint8_t kReadStatus = 0x03;
inline constexpr std::uint8_t kCommit = 0x04;
inline constexpr std::uint8_t kReadBlock = 0x07;
inline constexpr std::uint8_t kWriteBlock = 0x08;
inline constexpr std::uint8_t kEnterBootLoader = 0x3A;
}  // namespace command

namespace wait {
inline constexpr Milliseconds kAfterStatus{50};
inline constexpr Milliseconds kAfterBlock{80};
inline constexpr Milliseconds kAfterCommit{1500};
}  // namespace wait

[[nodiscard]] int ReadMouseStatus(HidChannel& channel, std::uint8_t& status);
[[nodiscard]] int ReadSettingsBlock(HidChannel& channel, SettingsBlock& block);
[[nodiscard]] int WriteSettingsBlock(HidChannel& channel, const SettingsBlock& block,
                                     std::uint8_t onboardProfile);
[[nodiscard]] int CommitMouseSettings(HidChannel& channel, std::uint8_t onboardProfile);

// Whole sequences under the device-access lock, each on a freshly opened handle.
// Busy: another program kept the mouse past the wait.
enum class SequenceResult { Ok, NoMouse, Failed, Busy };
// When `detail` is given, a result other than Ok leaves in it the step that failed and why, as
// a clause for the user: "writing the settings block failed: the mouse reported a CRC error 4
// times", "opening /dev/hidraw3 failed: permission denied (...)". For NoMouse it stays empty
// when no interface of the mouse was there at all.
// Open, status, block read.
[[nodiscard]] SequenceResult ReadMouseBlock(HidChannel& channel, SettingsBlock& block,
                                            std::string* detail = nullptr);
// Open, status, block write, commit.
[[nodiscard]] SequenceResult WriteMouseBlock(HidChannel& channel, const SettingsBlock& block,
                                             std::uint8_t onboardProfile,
                                             std::string* detail = nullptr);

// A clause as a sentence of its own: first letter capitalised, a full stop at the end.
[[nodiscard]] std::string AsSentence(std::string_view clause);

}  // namespace vx7
