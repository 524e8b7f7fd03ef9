#pragma once
// The mouse's 1024-byte on-board settings block: which byte carries which record field.

#include <array>
#include <cstddef>
#include <cstdint>

#include "vx7/device/mouse_commands.h"
#include "vx7/profiles/profile_record.h"

namespace vx7 {

namespace block_layout {
inline constexpr std::size_t kOnboardProfile = 0;
inline constexpr std::size_t kBlockSizeField = 17;  // 32-bit, always 1024
inline constexpr std::size_t kSetting21 = 21;
inline constexpr std::size_t kSetting22 = 22;

// An LED entry is red, green, blue, flag; the flag is ledByte1 | ledByte2 in every entry.
inline constexpr std::size_t kLedEntrySize = 4;
inline constexpr std::size_t kLedFlagInEntry = 3;
inline constexpr std::array<std::size_t, 2> kPlainLedEntries{23, 27};
inline constexpr std::array<std::size_t, kCpiStepCount> kCpiLedEntries{37, 41, 45, 196};

inline constexpr std::size_t kSetting50 = 50;

// A CPI step: off byte, X (16-bit), Y (16-bit).
inline constexpr std::array<std::size_t, kCpiStepCount> kCpiSteps{51, 60, 81, 91};
inline constexpr std::size_t kCpiXInStep = 1;
inline constexpr std::size_t kCpiYInStep = 3;
inline constexpr std::size_t kCpiStepSize = 5;

inline constexpr std::size_t kSetting69 = 69;
inline constexpr std::size_t kLiftOffCode = 70;
inline constexpr std::size_t kSetting71 = 71;
inline constexpr std::size_t kSetting72 = 72;  // 16-bit
inline constexpr std::size_t kSetting86 = 86;
inline constexpr std::size_t kSmoothing = 87;
inline constexpr std::size_t kSetting88 = 88;
inline constexpr std::size_t kSetting89 = 89;

// Binding entries: kind, code, key (16-bit), two zero bytes, 0x0F. A seventh entry stays zero.
inline constexpr std::size_t kBindings = 101;
inline constexpr std::size_t kBindingSize = 7;
inline constexpr std::size_t kBindingSlots = 7;
inline constexpr std::size_t kKindInBinding = 0;
inline constexpr std::size_t kCodeInBinding = 1;
inline constexpr std::size_t kKeyInBinding = 2;
inline constexpr std::size_t kTrailerInBinding = 6;
inline constexpr std::uint8_t kBindingTrailer = 0x0F;

// Six more LED entries of five bytes, the flag last.
inline constexpr std::size_t kExtraLedEntries = 200;
inline constexpr std::size_t kExtraLedEntryCount = 6;
inline constexpr std::size_t kExtraLedEntrySize = 5;
inline constexpr std::size_t kExtraLedFlagInEntry = 4;

inline constexpr std::size_t kUsedEnd = 230;  // everything from here on is zero

static_assert(kBindingSlots > kButtonCount);
static_assert(kBindings + kBindingSlots * kBindingSize == 150);
static_assert(kCpiSteps[1] + kCpiStepSize <= kSetting69 - 4);
static_assert(kCpiLedEntries[2] + kLedEntrySize == 49);
static_assert(kExtraLedEntries + kExtraLedEntryCount * kExtraLedEntrySize == kUsedEnd);
static_assert(kUsedEnd <= kSettingsBlockSize);
}  // namespace block_layout

// The whole block for Apply. CPI LED colours are scaled by ledBrightness on the way out.
[[nodiscard]] SettingsBlock ProfileToBlock(const ProfileRecord& record);
// Takes a block read from the mouse into the record; fields the block does not carry stay.
void BlockToProfile(const SettingsBlock& block, ProfileRecord& record);

// The block of the profile the configuration program starts with: what a factory-fresh
// mouse holds.
[[nodiscard]] SettingsBlock DefaultSettingsBlock();

}  // namespace vx7
