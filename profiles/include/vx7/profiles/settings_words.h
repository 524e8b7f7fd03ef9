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

// What is stored for a CPI value: above 16000 it is 16000, as the sensor page's edit holds it;
// else the nearest multiple of 50 (25 rounds up), at least 50. Nothing wraps.
[[nodiscard]] std::uint16_t SnapCpi(std::uint64_t value);
// A CPI value in decimal digits and nothing else (no sign, no blank); a value too large for
// 64 bits reads as the largest one, which SnapCpi holds to 16000 like any other.
[[nodiscard]] bool ParseCpiText(std::string_view text, std::uint64_t& value);

// "#rrggbb"; the colour keeps red in bits 0-7.
[[nodiscard]] std::string ColourText(std::int32_t colour);
// "#rrggbb" or "rrggbb", either case; false for anything else.
[[nodiscard]] bool ParseColourText(std::string_view text, std::int32_t& colour);

// "2mm", "3mm", or "code N" for a code the page does not offer.
[[nodiscard]] std::string LiftOffText(std::uint8_t code);

// What the button page shows for a binding: a menu caption ("Scroll Up", "Disable button"),
// a key with its modifiers ("Ctrl+A", "Ctrl++"), or "kind K code C" ("kind 2 code C key K" for
// a key without a name) for what no page row can show. Each key name reads back as its word.
[[nodiscard]] std::string BindingText(const ButtonBinding& binding);

// The command-line word of a menu caption: "Scroll Up" -> "scroll-up".
[[nodiscard]] std::string CaptionWord(std::string_view caption);

// The command-line word of a key name: the name as shown, in lowercase, with "-" for blanks
// ("Left SHIFT" -> "left-shift", "UP ARROW " -> "up-arrow").
[[nodiscard]] std::string KeyWord(std::string_view name);

// Reads a binding in command-line words into kind, code and key, as the button page stores
// it for button `binding.button`: a caption word ("scroll-up", "disable"), or a key word with
// modifiers ("ctrl+a", "shift+f13", "ctrl++", "ctrl+shift"). Only keys the mouse can send
// have words. On failure `error` says why, naming the nearest word, with the user's text made
// safe for a terminal, and the binding is unchanged.
[[nodiscard]] bool ParseBindingWords(std::string_view words, ButtonBinding& binding,
                                     std::string& error);

}  // namespace vx7
