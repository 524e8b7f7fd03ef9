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

}  // namespace vx7
