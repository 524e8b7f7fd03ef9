#pragma once
// What the settings pages show and change: the four CPI steps, lift-off, smoothing and the
// bindings of the five mouse buttons the button page offers. The profile file and the mouse keep
// these in a ProfileRecord; the conversion between the two lives here, at the record's edge, so
// the file keeps its byte layout.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "vx7/profiles/profile_record.h"

namespace vx7 {

inline constexpr std::size_t kBoundButtonCount = 5;

struct RgbColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const RgbColour&) const = default;
};

// A record's colour (red in bits 0-7, green in 8-15, blue in 16-23) and back; bits above 23
// are not a colour's and are dropped.
[[nodiscard]] constexpr RgbColour RgbFromRecordColour(std::int32_t colour)
{
    return {ColourRed(colour), ColourGreen(colour), ColourBlue(colour)};
}
[[nodiscard]] constexpr std::int32_t RecordColourFromRgb(RgbColour colour)
{
    return MakeColour(colour.red, colour.green, colour.blue);
}

struct CpiStepSettings {
    // Whether the CPI button steps through this step. Empty when the record's mark was neither
    // on nor off: the page keeps what it shows, and writing leaves the record's mark alone.
    std::optional<bool> enabled = true;
    // The CPI of both axes. The page shows it as the 16-bit field read signed and gives it back
    // snapped to the model's range and step.
    std::uint16_t cpi = 0;
    RgbColour colour;

    bool operator==(const CpiStepSettings&) const = default;
};

struct MouseSettings {
    std::array<CpiStepSettings, kCpiStepCount> steps{};
    // kLiftOff2mm or kLiftOff3mm; another code keeps the page's choice.
    std::uint8_t liftOffCode = kLiftOff2mm;
    // 0 off, 1 on. Another value is on as well, but the page's indicator lights for 1 alone;
    // the page gives back 0 or 1.
    std::int32_t smoothing = 0;
    // Buttons 0 to 4: left, right, wheel, forward, backward. For a binding that is not a
    // keyboard key, `key` is not written back to the record.
    std::array<ButtonBinding, kBoundButtonCount> buttons{};

    bool operator==(const MouseSettings&) const = default;
};

// The settings of a record.
[[nodiscard]] MouseSettings SettingsFromRecord(const ProfileRecord& record);
// Writes the settings into the record: both CPI axes of each step, the step marks that are
// known, the colours, lift-off, smoothing and buttons 0 to 4 (keeping the key of a binding that
// is not a keyboard key). Every other field of the record stays as it was.
void WriteSettingsToRecord(const MouseSettings& settings, ProfileRecord& record);

}  // namespace vx7
