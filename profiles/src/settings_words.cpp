#include "vx7/profiles/settings_words.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "vx7/profiles/actions.h"

namespace vx7 {
namespace {

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Key names as words: "Left SHIFT" -> "left-shift", "ENTER" -> "enter".
std::string KeyWord(std::string_view name)
{
    std::string word = Lower(name);
    std::replace(word.begin(), word.end(), ' ', '-');
    return word;
}

int ModifierBit(std::string_view word)
{
    if (word == "ctrl" || word == "control") return modifier::kCtrl;
    if (word == "shift") return modifier::kShift;
    if (word == "alt") return modifier::kAlt;
    if (word == "win" || word == "super" || word == "meta") return modifier::kWin;
    return 0;
}

// The virtual-key code whose name reads as `word`; 0 when none does.
int VirtualKeyOf(std::string_view word)
{
    for (int vk = 1; vk < 256; ++vk) {
        const std::string_view name = KeyName(vk);
        if (!name.empty() && VkToUsage(vk) != 0 && KeyWord(name) == word) return vk;
    }
    return 0;
}

}  // namespace

std::uint16_t SnapCpi(std::uint16_t value)
{
    unsigned quotient = value / kCpiStep;
    if (value % kCpiStep >= kCpiStep / 2) ++quotient;
    const auto snapped = static_cast<std::uint16_t>(quotient * kCpiStep);
    if (snapped < kCpiMin) return kCpiMin;
    if (snapped > kCpiMax) return kCpiMax;
    return snapped;
}

std::string ColourText(std::int32_t colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", ColourRed(colour), ColourGreen(colour),
                  ColourBlue(colour));
    return text;
}

bool ParseColourText(std::string_view text, std::int32_t& colour)
{
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 || !std::all_of(text.begin(), text.end(),
                                         [](unsigned char c) { return std::isxdigit(c) != 0; })) {
        return false;
    }
    const auto byte = [&](std::size_t at) {
        return static_cast<std::uint8_t>(std::stoi(std::string(text.substr(at, 2)), nullptr, 16));
    };
    colour = MakeColour(byte(0), byte(2), byte(4));
    return true;
}

std::string LiftOffText(std::uint8_t code)
{
    if (code == kLiftOff2mm) return "2mm";
    if (code == kLiftOff3mm) return "3mm";
    return "code " + std::to_string(code);
}

std::string BindingText(const ButtonBinding& binding)
{
    if (binding.kind == action_kind::kKeyboardKey) {
        // A binding of modifiers alone has no key; the page names it by its modifiers.
        const int usage = binding.key != 0 ? binding.key : 0xF4;
        return FormatHotkey(binding.code, usage);
    }
    const std::string_view caption = BindingCaption(ActionIdOf(binding.code, binding.kind));
    if (!caption.empty()) return std::string(caption);
    return "kind " + std::to_string(binding.kind) + " code " + std::to_string(binding.code);
}

std::string CaptionWord(std::string_view caption)
{
    return KeyWord(caption);
}

bool ParseBindingWords(std::string_view words, ButtonBinding& binding, std::string& error)
{
    const std::string text = Lower(words);
    for (const BindingEntry& entry : BindingEntries()) {
        if (entry.actionId == action_id::kKeyboardMenu) continue;  // opens the capture only
        if (text != CaptionWord(entry.caption) &&
            !(entry.actionId == action_id::kDisabled && text == "disable")) {
            continue;
        }
        if (entry.actionId == action_id::kDisabled) {
            binding.kind = action_kind::kDisabled;
            binding.code = 255;
        } else {
            binding.kind = ActionKindOf(entry.actionId);
            binding.code = ActionCodeOf(entry.actionId, binding.button);
        }
        binding.key = 0;
        return true;
    }

    // A key with modifiers: "ctrl+shift+a". The last part may itself be a modifier (a binding
    // of modifiers alone), and "ctrl++" names the key "+".
    std::string_view rest = text;
    std::string keyWord;
    if (rest == "+" || (rest.size() >= 2 && rest.substr(rest.size() - 2) == "++")) {
        keyWord = "+";
        rest.remove_suffix(std::min<std::size_t>(rest.size(), 2));
    }
    std::vector<std::string_view> parts;
    while (!rest.empty()) {
        const auto plus = rest.find('+');
        parts.push_back(rest.substr(0, plus));
        rest = plus == std::string_view::npos ? std::string_view{} : rest.substr(plus + 1);
        if (plus != std::string_view::npos && rest.empty()) parts.emplace_back();
    }
    if (keyWord.empty() && !parts.empty() && ModifierBit(parts.back()) == 0) {
        keyWord = std::string(parts.back());
        parts.pop_back();
    }
    int modifiers = 0;
    for (const std::string_view part : parts) {
        const int bit = ModifierBit(part);
        if (bit == 0) {
            error = "\"" + std::string(words) +
                    "\" is not a binding: before the key only ctrl, shift, alt and win may stand";
            return false;
        }
        modifiers |= bit;
    }
    if (keyWord.empty() && modifiers == 0) {
        error = "a binding is needed";
        return false;
    }
    int usage = 0;
    if (!keyWord.empty()) {
        const int vk = VirtualKeyOf(keyWord);
        if (vk == 0) {
            error = "\"" + keyWord + "\" is not a key name";
            return false;
        }
        usage = VkToUsage(vk);
    }
    binding.kind = action_kind::kKeyboardKey;
    binding.code = modifiers;
    binding.key = static_cast<std::uint16_t>(usage);
    return true;
}

}  // namespace vx7
