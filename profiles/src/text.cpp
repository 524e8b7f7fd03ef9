#include "vx7/profiles/text.h"

#include <utf8.h>

#include <cstdint>
#include <iterator>

namespace vx7 {
namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

bool IsHigh(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLow(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Walks the units; lone surrogates are replaced or make the walk fail.
bool Convert16To8(std::u16string_view text, std::string& out, bool lossy)
{
    std::string result;
    result.reserve(text.size());
    auto sink = std::back_inserter(result);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        std::uint32_t cp = unit;
        if (IsHigh(unit) && i + 1 < text.size() && IsLow(text[i + 1])) {
            cp = 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                 (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if (IsHigh(unit) || IsLow(unit)) {
            if (!lossy) return false;
            cp = kReplacement;
        }
        sink = utf8::unchecked::append(cp, sink);
    }
    out = std::move(result);
    return true;
}

}  // namespace

bool Utf16ToUtf8(std::u16string_view text, std::string& out)
{
    return Convert16To8(text, out, false);
}

std::string Utf16ToUtf8Lossy(std::u16string_view text)
{
    std::string out;
    (void)Convert16To8(text, out, true);
    return out;
}

bool Utf8ToUtf16(std::string_view text, std::u16string& out)
{
    if (!utf8::is_valid(text.begin(), text.end())) return false;
    std::u16string result;
    utf8::unchecked::utf8to16(text.begin(), text.end(), std::back_inserter(result));
    out = std::move(result);
    return true;
}

std::u16string Utf8ToUtf16Lossy(std::string_view text)
{
    std::string valid;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid),
                          static_cast<utf8::uint32_t>(kReplacement));
    std::u16string out;
    utf8::unchecked::utf8to16(valid.begin(), valid.end(), std::back_inserter(out));
    return out;
}

std::string DisplayText(std::string_view text, std::size_t maxBytes)
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (out.size() >= maxBytes) return out + "...";
        const auto c = static_cast<unsigned char>(text[i]);
        // The length of a well-formed UTF-8 sequence starting here, or 0.
        std::size_t length = 0;
        if (c >= 0x20 && c < 0x7F) {
            length = 1;
        } else if (c >= 0xC2 && c <= 0xF4) {
            const std::size_t want = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            std::u16string ignored;
            if (i + want <= text.size() && Utf8ToUtf16(text.substr(i, want), ignored)) length = want;
            // C1 controls (U+0080..U+009F) steer terminals as much as the C0 ones.
            if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) length = 0;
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
