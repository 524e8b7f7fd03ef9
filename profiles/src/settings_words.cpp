#include "vx7/profiles/settings_words.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <limits>
#include <vector>

#include "vx7/profiles/actions.h"
#include "vx7/profiles/text.h"

namespace vx7 {
namespace {

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// A key name as shown: the trailing blank some names carry in the table is not part of it.
std::string_view ShownKeyName(std::string_view name)
{
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

constexpr std::string_view kModifierWords[] = {"ctrl", "control", "shift", "alt",
                                               "win",  "super",   "meta"};

int ModifierBit(std::string_view word)
{
    if (word == "ctrl" || word == "control") return modifier::kCtrl;
    if (word == "shift") return modifier::kShift;
    if (word == "alt") return modifier::kAlt;
    if (word == "win" || word == "super" || word == "meta") return modifier::kWin;
    return 0;
}

// True for a key a binding can hold under its name: it has a usage that reads back as it.
bool IsBindableKey(int vk)
{
    const int usage = VkToUsage(vk);
    return !BindableKeyName(vk).empty() && usage != 0 && UsageToVk(usage) == vk;
}

struct KeyWordEntry {
    std::string word;
    int vk;
};

// The words of every key a binding can hold, by virtual-key code; made once.
const std::vector<KeyWordEntry>& KeyWordTable()
{
    static const std::vector<KeyWordEntry> table = [] {
        std::vector<KeyWordEntry> entries;
        for (int vk = 1; vk < 256; ++vk) {
            if (IsBindableKey(vk)) entries.push_back({KeyWord(KeyName(vk)), vk});
        }
        return entries;
    }();
    return table;
}

// The virtual-key code whose name reads as `word`; 0 when none does. A name that two keys
// share ("+", "-", ".", "/") is the main block's key, not the keypad's.
int VirtualKeyOf(std::string_view word)
{
    const auto& table = KeyWordTable();
    for (auto entry = table.rbegin(); entry != table.rend(); ++entry) {
        if (entry->word == word) return entry->vk;
    }
    return 0;
}

std::vector<std::string> KeyWords()
{
    std::vector<std::string> words;
    for (const KeyWordEntry& entry : KeyWordTable()) words.push_back(entry.word);
    return words;
}

std::size_t EditDistance(std::string_view a, std::string_view b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0u : 1u)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The word of `candidates` nearest to `text`: the shortest that begins with it, else the one
// fewest edits away (the first of equals).
std::string Nearest(std::string_view text, const std::vector<std::string>& candidates)
{
    std::string best;
    for (const std::string& word : candidates) {
        if (!text.empty() && word.starts_with(text) && (best.empty() || word.size() < best.size()))
            best = word;
    }
    if (!best.empty()) return best;
    // Only the start of a long text counts; its distance to every word is large anyway.
    text = text.substr(0, 64);
    std::size_t bestDistance = std::numeric_limits<std::size_t>::max();
    for (const std::string& word : candidates) {
        const std::size_t distance = EditDistance(text, word);
        if (distance < bestDistance) {
            best = word;
            bestDistance = distance;
        }
    }
    return best;
}

std::vector<std::string> ModifierWords()
{
    return {std::begin(kModifierWords), std::end(kModifierWords)};
}

// Every word a binding may be: menu captions, key names and modifiers; made once.
const std::vector<std::string>& AllWords()
{
    static const std::vector<std::string> words = [] {
        std::vector<std::string> all;
        for (const BindingEntry& entry : BindingEntries()) {
            if (entry.actionId == action_id::kKeyboardMenu) continue;
            all.push_back(entry.actionId == action_id::kDisabled ? std::string("disable")
                                                                 : CaptionWord(entry.caption));
        }
        for (std::string& word : KeyWords()) all.push_back(std::move(word));
        for (std::string& word : ModifierWords()) all.push_back(std::move(word));
        return all;
    }();
    return words;
}

// Outside text quoted in a message.
std::string Quoted(std::string_view text)
{
    return "\"" + DisplayText(text) + "\"";
}

}  // namespace

std::string KeyWord(std::string_view name)
{
    std::string word = Lower(ShownKeyName(name));
    std::replace(word.begin(), word.end(), ' ', '-');
    return word;
}

std::uint16_t SnapCpi(std::uint64_t value)
{
    constexpr auto kStep = static_cast<std::uint64_t>(kCpiStep);
    if (value >= static_cast<std::uint64_t>(kCpiMax)) return static_cast<std::uint16_t>(kCpiMax);
    std::uint64_t quotient = value / kStep;
    if (value % kStep >= kStep / 2) ++quotient;
    const auto snapped = static_cast<std::uint16_t>(quotient * kStep);  // at most 16000
    return snapped < kCpiMin ? static_cast<std::uint16_t>(kCpiMin) : snapped;
}

bool ParseCpiText(std::string_view text, std::uint64_t& value)
{
    if (text.empty()) return false;
    std::uint64_t number = 0;
    constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        number = number > (kLargest - digit) / 10 ? kLargest : number * 10 + digit;
    }
    value = number;
    return true;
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
        const std::string fallback =
            "kind 2 code " + std::to_string(binding.code) + " key " + std::to_string(binding.key);
        if (binding.code < 0 || binding.code > 0xF) return fallback;
        // 0xF4 is what the button page stores for modifiers alone once it has read them back.
        if (binding.key == 0 || binding.key == 0xF4) {
            std::string text = HotkeyModifiersText(binding.code, 0);
            if (text.empty()) return fallback;
            text.pop_back();  // the "+" after the last modifier
            return text;
        }
        // Not the page's caption, which cuts a trailing "+": here the key named "+" stays.
        const std::string_view name = ShownKeyName(BindableKeyName(UsageToVk(binding.key)));
        if (name.empty()) return fallback;
        return HotkeyModifiersText(binding.code, binding.key) + std::string(name);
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
    // A word of `text` as the user wrote it, for messages.
    const auto original = [&](std::string_view part) {
        return words.substr(static_cast<std::size_t>(part.data() - text.data()), part.size());
    };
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
    if (text.empty()) {
        error = "a binding is needed";
        return false;
    }

    // A key with modifiers: "ctrl+shift+a". The last word may itself be a modifier (a binding
    // of modifiers alone). The key named "+" is written "+", with modifiers "ctrl++".
    std::string_view rest = text;
    std::string_view keyWord;
    if (text == "+" || (text.size() > 2 && text.ends_with("++") && text[text.size() - 3] != '+')) {
        keyWord = rest.substr(rest.size() - 1);
        rest.remove_suffix(std::min<std::size_t>(rest.size(), 2));
    }
    std::vector<std::string_view> parts;
    while (!rest.empty()) {
        const auto plus = rest.find('+');
        parts.push_back(rest.substr(0, plus));
        rest = plus == std::string_view::npos ? std::string_view{} : rest.substr(plus + 1);
        if (plus != std::string_view::npos && rest.empty()) parts.emplace_back();
    }
    for (const std::string_view part : parts) {
        if (part.empty()) {
            error = Quoted(words) +
                    " is not a binding: a \"+\" stands between two words (the key \"+\" is "
                    "\"+\", or \"ctrl++\" with a modifier); the nearest word is \"" +
                    Nearest(text, AllWords()) + "\"";
            return false;
        }
    }
    if (keyWord.empty() && ModifierBit(parts.back()) == 0) {
        keyWord = parts.back();
        parts.pop_back();
    }
    int modifiers = 0;
    for (const std::string_view part : parts) {
        const int bit = ModifierBit(part);
        if (bit == 0) {
            error = Quoted(words) +
                    " is not a binding: before the key only ctrl, shift, alt and win may stand, "
                    "not " +
                    Quoted(original(part)) + "; the nearest is \"" +
                    Nearest(part, ModifierWords()) + "\"";
            return false;
        }
        modifiers |= bit;
    }
    int usage = 0;
    if (!keyWord.empty()) {
        const int vk = VirtualKeyOf(keyWord);
        if (vk == 0) {
            error = Quoted(original(keyWord)) + " is not a key name; the nearest word is \"" +
                    Nearest(keyWord, parts.empty() ? AllWords() : KeyWords()) + "\"";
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
