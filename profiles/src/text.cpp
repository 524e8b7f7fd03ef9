/*
 * Copies printable ASCII and well-formed UTF-8, doubles backslashes and turns every other byte
 * into a \xNN escape, so a newline shows as \x0a.
 */
#include "vx7/profiles/text.h"

namespace vx7 {

std::string DisplayText(std::string_view text, std::size_t maxBytes)
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // Checked before each piece, so a four-byte piece can pass maxBytes by three, and the dots
        // come on top.
        if (out.size() >= maxBytes) return out + "...";
        const auto c = static_cast<unsigned char>(text[i]);
        // The length of a well-formed UTF-8 sequence starting here, or 0.
        std::size_t length = 0;
        if (c >= 0x20 && c < 0x7F) {
            length = 1;
        } else if (c >= 0xC2 && c <= 0xF4) {
            const std::size_t want = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            std::u16string ignored;
            // A sequence cut off by the end of the text keeps length 0, so its lead byte is
            // escaped alone.
            if (i + want <= text.size() && Utf8ToUtf16(text.substr(i, want), ignored))
                length = want;
            // C1 controls (U+0080..U+009F) steer terminals as much as the C0 ones.
            if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)
                length = 0;
        }
        if (length == 1 && c == '\\') {
            out += "\\\\";
        } else if (length > 0) {
            out.append(text.substr(i, length));
        } else {
            static const char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
            length = 1;
        }
        i += length;
    }
    return out;
}

}  // namespace vx7
