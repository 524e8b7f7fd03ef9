#pragma once
// UTF-8 <-> UTF-16. Names stay UTF-16 where the mouse's files keep them, so their bytes survive
// a round trip; file names and everything printed are UTF-8.

#include <string>
#include <string_view>

namespace vx7 {

// false (out untouched) when the text is not well-formed: unpaired surrogates in UTF-16;
// overlong forms, surrogates, values past U+10FFFF and cut sequences in UTF-8.
[[nodiscard]] bool Utf16ToUtf8(std::u16string_view text, std::string& out);
[[nodiscard]] bool Utf8ToUtf16(std::string_view text, std::u16string& out);

// Unpaired surrogates become U+FFFD.
[[nodiscard]] std::string Utf16ToUtf8Lossy(std::u16string_view text);

}  // namespace vx7
