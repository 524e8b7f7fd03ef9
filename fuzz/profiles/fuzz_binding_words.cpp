// vx7ctl's binding words and CPI values: any argument. A binding that is taken shows as text
// whose word reads back as the same binding; one that is refused changes nothing and says why in
// text safe for a terminal; a CPI value is always stored within 50-16000.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vx7/profiles/settings_words.h"

namespace {

// No C0 control, DEL or C1 control (U+0080-U+009F) left raw.
bool Printable(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) return false;
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vx7;
    const std::string_view words(reinterpret_cast<const char*>(data), size);
    const ButtonBinding before{3, 7, 7, 7};
    ButtonBinding binding = before;
    std::string error;
    if (ParseBindingWords(words, binding, error)) {
        const std::string shown = BindingText(binding);
        ButtonBinding again = before;
        std::string againError;
        if (!ParseBindingWords(KeyWord(shown), again, againError)) __builtin_trap();
        if (BindingText(again) != shown) __builtin_trap();
    } else {
        if (!(binding == before) || error.empty() || !Printable(error)) __builtin_trap();
    }

    std::uint64_t value = 0;
    if (ParseCpiText(words, value)) {
        const std::uint16_t stored = SnapCpi(value);
        if (stored < kCpiMin || stored > kCpiMax || stored % kCpiStep != 0) __builtin_trap();
    }
    return 0;
}
