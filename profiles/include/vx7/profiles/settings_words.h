#pragma once
// A record's settings in the words the configuration program shows, and back: for vx7ctl's
// show and set, with the same rules the pages apply.

#include <cstdint>
#include <string>
#include <string_view>

#include "vx7/profiles/profile_record.h"

namespace vx7 {

// The CPI edits' model constants.
inline constexpr int kCpiStep = 50;
inline constexpr int kCpiMin = 50;
inline constexpr int kCpiMax = 16000;

// What the sensor page stores for an edit's value: the nearest multiple of 50 (25 rounds up),
// in 16-bit arithmetic, then limited to 50-16000.
[[nodiscard]] std::uint16_t SnapCpi(std::uint16_t value);

// "#rrggbb"; the colour keeps red in bits 0-7.
[[nodiscard]] std::string ColourText(std::int32_t colour);
// "#rrggbb" or "rrggbb", either case; false for anything else.
[[nodiscard]] bool ParseColourText(std::string_view text, std::int32_t& colour);

// "2mm", "3mm", or "code N" for a code the page does not offer.
[[nodiscard]] std::string LiftOffText(std::uint8_t code);

// What the button page shows for a binding: a menu caption ("Scroll Up", "Disable button"),
// a key with its modifiers ("Ctrl+A"), or "kind K code C" for what no page row can show.
[[nodiscard]] std::string BindingText(const ButtonBinding& binding);

// The command-line word of a menu caption: "Scroll Up" -> "scroll-up".
[[nodiscard]] std::string CaptionWord(std::string_view caption);

// Reads a binding in command-line words into kind, code and key, as the button page stores
// it for button `binding.button`: a caption word ("scroll-up", "disable"), or a key with
// modifiers ("ctrl+a", "shift+f13", "ctrl+shift"). On failure `error` says why and the
// binding is unchanged.
[[nodiscard]] bool ParseBindingWords(std::string_view words, ButtonBinding& binding,
                                     std::string& error);

}  // namespace vx7
