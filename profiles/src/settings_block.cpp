/*
 * Converts between a ProfileRecord and the fixed-size byte block the mouse holds. ProfileToBlock
 * and BlockToProfile use the same block_layout offsets, so a change to a field's place or width
 * has to suit both. The trip isn't lossless: LED colours are dimmed on the way out, wide fields
 * are cut to a byte, and bindings of kinds the firmware doesn't know are blanked. KindReachesMouse
 * decides which bindings pass, in both directions.
 */
#include "vx7/profiles/settings_block.h"

#include "vx7/base/little_endian.h"
#include "vx7/profiles/actions.h"

namespace vx7 {
namespace {

using namespace block_layout;

// Keeps the lowest eight bits without clamping: 300 becomes 44 and -1 becomes 255.
std::uint8_t Low(std::int64_t value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

// Dimmed LEDs: the firmware takes the colour as it is, so dimming happens here.
std::uint8_t Scale(std::uint8_t channel, double factor)
{
    // The cast drops the fraction: 255 at 0.33 is 84.15 and goes out as 84. A factor of 1.0 leaves
    // each channel exact.
    return static_cast<std::uint8_t>(static_cast<double>(channel) * factor);
}

struct Scaling {
    double red;
    double green;
    double blue;
};

// Only 25 and 50 dim. Any other brightness sends the colours unchanged. At 25 green gets a smaller
// factor than red and blue, so white 255, 255, 255 goes out as 33, 25, 33.
Scaling ScalingFor(std::uint8_t brightness)
{
    if (brightness == 25) return {0.13, 0.1, 0.13};
    if (brightness == 50) return {0.33, 0.33, 0.33};
    return {1.0, 1.0, 1.0};
}

// Takes the full 32-bit kind, so it must be asked before Low cuts the value; otherwise a kind such
// as 256 plus a known one would pass as known.
bool KindReachesMouse(std::int32_t kind)
{
    return kind == action_kind::kMouseButton || kind == action_kind::kWheel ||
           kind == action_kind::kKeyboardKey || kind == action_kind::kCpiFunction ||
           kind == action_kind::kDisabled;
}

}  // namespace

SettingsBlock ProfileToBlock(const ProfileRecord& record)
{
    // Zeroed first, because bytes that nothing below writes, such as the code and key of a blanked
    // binding, must go out as 0.
    SettingsBlock block{};
    block[kOnboardProfile] = record.onboardProfile;
    const std::uint32_t size = kSettingsBlockSize;
    // Least significant byte first, whatever the host's byte order: a size of 0x0102 would be
    // stored as 02 01 00 00.
    for (std::size_t i = 0; i < 4; ++i) {
        block[kBlockSizeField + i] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    block[kSetting21] = Low(record.setting21);
    block[kSetting22] = Low(record.setting22);

    // The two LED bytes of the record are merged into one flag, which every LED entry gets.
    // BlockToProfile can't split it again and leaves both bytes alone.
    const std::uint8_t ledFlag = record.ledByte1 | record.ledByte2;
    for (std::size_t entry : kPlainLedEntries) block[entry + kLedFlagInEntry] = ledFlag;
    for (std::size_t i = 0; i < kExtraLedEntryCount; ++i) {
        block[kExtraLedEntries + i * kExtraLedEntrySize + kExtraLedFlagInEntry] = ledFlag;
    }
    const Scaling scaling = ScalingFor(record.ledBrightness);
    for (std::size_t step = 0; step < kCpiStepCount; ++step) {
        const std::size_t entry = kCpiLedEntries[step];
        const std::int32_t colour = record.cpiLedColour[step];
        block[entry] = Scale(ColourRed(colour), scaling.red);
        block[entry + 1] = Scale(ColourGreen(colour), scaling.green);
        block[entry + 2] = Scale(ColourBlue(colour), scaling.blue);
        block[entry + kLedFlagInEntry] = ledFlag;
    }

    block[kSetting50] = record.setting50;
    for (std::size_t step = 0; step < kCpiStepCount; ++step) {
        const std::size_t at = kCpiSteps[step];
        block[at] = Low(record.cpiStepOff[step]);
        PutLe16(block, at + kCpiXInStep, record.cpiX[step]);
        PutLe16(block, at + kCpiYInStep, record.cpiY[step]);
    }
    block[kSetting69] = Low(record.setting69);
    block[kLiftOffCode] = record.liftOffCode;
    block[kSetting71] = Low(record.setting71);
    PutLe16(block, kSetting72, record.setting72);
    block[kSetting86] = record.setting86;
    block[kSmoothing] = Low(record.smoothing);
    block[kSetting88] = record.setting88;
    block[kSetting89] = record.setting89;

    for (std::size_t b = 0; b < kButtonCount; ++b) {
        const ButtonBinding& binding = record.buttons[b];
        const std::size_t at = kBindings + b * kBindingSize;
        // Kinds the firmware does not know would make it act on garbage: they go out as 0, 0.
        if (KindReachesMouse(binding.kind)) {
            block[at + kKindInBinding] = Low(binding.kind);
            block[at + kCodeInBinding] = Low(binding.code);
            if (binding.kind == action_kind::kKeyboardKey) {
                PutLe16(block, at + kKeyInBinding, binding.key);
            }
        }
        // Written for blanked bindings too, so every binding ends in the same trailer.
        block[at + kTrailerInBinding] = kBindingTrailer;
    }
    return block;
}

// Overwrites only what the block carries. Other fields, such as the name, ledBrightness and the
// LED flag bytes, keep what the record held before the call, so the caller should pass in a record
// that is already filled.
void BlockToProfile(const SettingsBlock& block, ProfileRecord& record)
{
    record.onboardProfile = block[kOnboardProfile];
    record.setting21 = block[kSetting21];
    record.setting22 = block[kSetting22];
    record.setting50 = block[kSetting50];
    record.setting86 = block[kSetting86];
    record.setting88 = block[kSetting88];
    record.setting89 = block[kSetting89];
    record.smoothing = block[kSmoothing];
    for (std::size_t step = 0; step < kCpiStepCount; ++step) {
        const std::size_t at = kCpiSteps[step];
        record.cpiStepOff[step] = block[at];
        record.cpiX[step] = GetLe16(block, at + kCpiXInStep);
        record.cpiY[step] = GetLe16(block, at + kCpiYInStep);
    }
    record.setting69 = block[kSetting69];
    record.setting71 = block[kSetting71];
    record.liftOffCode = block[kLiftOffCode];
    record.setting72 = block[kSetting72];
    // The colours come back as the mouse holds them; dimming is not undone.
    for (std::size_t step = 0; step < kCpiStepCount; ++step) {
        const std::size_t entry = kCpiLedEntries[step];
        record.cpiLedColour[step] = MakeColour(block[entry], block[entry + 1], block[entry + 2]);
    }
    for (std::size_t b = 0; b < kButtonCount; ++b) {
        ButtonBinding& binding = record.buttons[b];
        const std::size_t at = kBindings + b * kBindingSize;
        const std::uint8_t kind = block[at + kKindInBinding];
        // Cleared up front, so a key left from an earlier binding can't survive next to a kind
        // that has none.
        binding.key = 0;
        // For an unknown kind the record keeps its old kind and code; only the key has been reset.
        if (KindReachesMouse(kind)) {
            binding.kind = kind;
            binding.code = block[at + kCodeInBinding];
            if (kind == action_kind::kKeyboardKey) {
                binding.key = GetLe16(block, at + kKeyInBinding);
            }
        }
    }
}

SettingsBlock DefaultSettingsBlock()
{
    // Built through ProfileToBlock, so the defaults follow any change to the layout or the startup
    // profile.
    return ProfileToBlock(StartupProfile());
}

}  // namespace vx7
