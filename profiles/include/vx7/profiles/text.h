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

}  // namespace vx7
