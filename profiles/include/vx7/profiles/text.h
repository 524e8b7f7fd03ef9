#pragma once
// UTF-8 <-> UTF-16 for profile names and stored paths. Names stay UTF-16 in the record so a
// file's bytes survive a round trip; file names and everything printed are UTF-8.

#include <string>
#include <string_view>

namespace vx7 {

// false (out untouched) when the text is not well-formed.
[[nodiscard]] bool Utf16ToUtf8(std::u16string_view text, std::string& out);
[[nodiscard]] bool Utf8ToUtf16(std::string_view text, std::u16string& out);

// Ill-formed parts become U+FFFD.
[[nodiscard]] std::string Utf16ToUtf8Lossy(std::u16string_view text);
[[nodiscard]] std::u16string Utf8ToUtf16Lossy(std::string_view text);

// Text from a file made safe for a terminal: control characters, DEL and bytes that are not
// UTF-8 as \xNN escapes, a backslash doubled, and anything past `maxBytes` cut off with "...".
[[nodiscard]] std::string DisplayText(std::string_view text, std::size_t maxBytes = 80);

}  // namespace vx7
