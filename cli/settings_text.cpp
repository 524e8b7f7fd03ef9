#include "settings_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <sstream>

#include "vx7/profiles/actions.h"
#include "vx7/profiles/settings_block.h"
#include "vx7/profiles/settings_words.h"
#include "vx7/profiles/text.h"

namespace vx7::cli {
namespace {

// Edits between two words, a swap of neighbours counting as one.
std::size_t Distance(std::string_view a, std::string_view b)
{
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// A word of the user's quoted in a message.
std::string Quoted(std::string_view word)
{
    return "\"" + DisplayText(word) + "\"";
}

constexpr const char* kSetUsage =
    "changes are: cpi STEP VALUE, cpi-step STEP on|off, colour STEP COLOUR, lift-off 2mm|3mm, "
    "smoothing on|off, button 3|4|5 BINDING";

const std::vector<std::string>& SettingNames()
{
    static const std::vector<std::string> names = {"cpi",   "dpi",      "cpi-step",  "colour",
                                                   "color", "lift-off", "smoothing", "button"};
    return names;
}

// The CSS basic colour keywords.
struct NamedColour {
    const char* name;
    std::uint8_t r, g, b;
};
constexpr NamedColour kColourNames[] = {
    {"black", 0x00, 0x00, 0x00},  {"silver", 0xc0, 0xc0, 0xc0},  {"gray", 0x80, 0x80, 0x80},
    {"white", 0xff, 0xff, 0xff},  {"maroon", 0x80, 0x00, 0x00},  {"red", 0xff, 0x00, 0x00},
    {"purple", 0x80, 0x00, 0x80}, {"fuchsia", 0xff, 0x00, 0xff}, {"green", 0x00, 0x80, 0x00},
    {"lime", 0x00, 0xff, 0x00},   {"olive", 0x80, 0x80, 0x00},   {"yellow", 0xff, 0xff, 0x00},
    {"navy", 0x00, 0x00, 0x80},   {"blue", 0x00, 0x00, 0xff},    {"teal", 0x00, 0x80, 0x80},
    {"aqua", 0x00, 0xff, 0xff},
};

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

bool ParseColour(std::string_view text, std::int32_t& colour)
{
    if (ParseColourText(text, colour)) return true;
    const std::string lower = Lower(text);
    if (lower.size() == 4 && lower[0] == '#') {
        const std::string longForm = {'#',      lower[1], lower[1], lower[2],
                                      lower[2], lower[3], lower[3]};
        return ParseColourText(longForm, colour);
    }
    for (const NamedColour& named : kColourNames) {
        if (lower == named.name) {
            colour = MakeColour(named.r, named.g, named.b);
            return true;
        }
    }
    return false;
}

namespace {

std::string ColourMistake(const std::string& name, const std::string& step,
                          const std::string& value)
{
    std::string sentence = name + " " + step +
                           " takes a colour as #rrggbb, #rgb or a colour name (black, silver, "
                           "gray, white, maroon, red, purple, fuchsia, green, lime, olive, "
                           "yellow, navy, blue, teal, aqua), not " +
                           Quoted(value);
    std::vector<std::string> names;
    for (const NamedColour& named : kColourNames) names.emplace_back(named.name);
    const std::string near = NearestWord(Lower(value), names);
    if (!near.empty()) sentence += ". Did you mean \"" + near + "\"?";
    return sentence;
}

// A binding as show prints it or as set words: "Scroll Up", "scroll-up", "Ctrl+UP ARROW",
// "disable", or the raw "kind K code C [key K]" of what no menu entry names.
bool ParseBinding(std::string_view text, ButtonBinding& binding, std::string& error)
{
    std::istringstream raw{std::string(text)};
    std::string kindWord, codeWord, keyWord;
    long kind = 0, code = 0, key = 0;
    if (raw >> kindWord >> kind >> codeWord >> code && kindWord == "kind" && codeWord == "code") {
        if (!(raw >> keyWord >> key)) {
            keyWord = "key";
            key = 0;
        }
        std::string more;
        if (keyWord == "key" && !(raw >> more) && kind >= 0 && kind <= 255 && code >= -32768 &&
            code <= 32767 && key >= 0 && key <= 0xFFFF) {
            binding.kind = static_cast<std::int32_t>(kind);
            binding.code = static_cast<std::int32_t>(code);
            binding.key = static_cast<std::uint16_t>(key);
            return true;
        }
    }
    // Blanks of a caption or key name as show prints it are the words' dashes.
    std::string words;
    bool blank = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t') {
            blank = !words.empty();
            continue;
        }
        if (blank) words += '-';
        blank = false;
        words += c;
    }
    return ParseBindingWords(words, binding, error);
}

std::optional<std::size_t> Step(const std::string& word)
{
    if (word.size() == 1 && word[0] >= '1' && word[0] <= '4') {
        return static_cast<std::size_t>(word[0] - '1');
    }
    return std::nullopt;
}

std::optional<bool> OnOff(const std::string& word)
{
    if (word == "on") return true;
    if (word == "off") return false;
    return std::nullopt;
}

std::string BindingWords()
{
    std::string list;
    for (const BindingEntry& entry : BindingEntries()) {
        if (entry.actionId == action_id::kKeyboardMenu) continue;
        const std::string word =
            entry.actionId == action_id::kDisabled ? "disable" : CaptionWord(entry.caption);
        list += (list.empty() ? "" : ", ") + word;
    }
    return list + ", or a key with modifiers such as ctrl+a or shift+f13";
}

// The arguments as words: an argument that holds show's lines ("cpi 1: 400 on #fdc415", or
// all of them at once) is split at its blanks; any other argument stays one word, so a binding
// may be given as show prints it ("Scroll Up").
std::vector<std::string> SetWords(const std::vector<std::string>& arguments)
{
    std::vector<std::string> words;
    for (const std::string& argument : arguments) {
        if (argument.find(':') == std::string::npos && argument.find('\n') == std::string::npos) {
            words.push_back(argument);
            continue;
        }
        std::istringstream split(argument);
        for (std::string word; split >> word;) words.push_back(word);
    }
    return words;
}

bool IsStepWithColon(const std::string& word)
{
    return word.size() == 2 && word[1] == ':' && word[0] >= '1' && word[0] <= '6';
}

}  // namespace

std::string NearestWord(std::string_view word, const std::vector<std::string>& words)
{
    if (word.empty() || word.size() > 64) return {};
    // The start of exactly one word is that word.
    std::string started;
    int starts = 0;
    for (const std::string& w : words) {
        if (w.starts_with(word)) {
            started = w;
            ++starts;
        }
    }
    if (starts == 1) return started;
    std::string best;
    std::size_t bestDistance = std::numeric_limits<std::size_t>::max();
    for (const std::string& w : words) {
        const std::size_t distance = Distance(word, w);
        if (distance < bestDistance) {
            best = w;
            bestDistance = distance;
        }
    }
    // Further than a third of the word away is a different word, not a typo.
    const std::size_t allowed = std::max<std::size_t>(1, word.size() / 3);
    return bestDistance <= allowed ? best : std::string();
}

std::string SettingsLines(const ProfileRecord& record)
{
    std::string text;
    char line[96];
    for (std::size_t i = 0; i < kCpiStepCount; ++i) {
        // The page shows the value as a signed 16-bit number.
        std::snprintf(line, sizeof line, "cpi %zu: %d %s %s\n", i + 1,
                      static_cast<std::int16_t>(record.cpiX[i]),
                      record.cpiStepOff[i] == kCpiStepOn ? "on" : "off",
                      ColourText(record.cpiLedColour[i]).c_str());
        text += line;
    }
    text += "lift-off: " + LiftOffText(record.liftOffCode) + "\n";
    text += std::string("smoothing: ") + (record.smoothing == 1 ? "on" : "off") + "\n";
    for (std::size_t i = 0; i < kShownButtons; ++i) {
        text += "button " + std::to_string(i + 1) + ": " + BindingText(record.buttons[i]) + "\n";
    }
    return text;
}

std::string BindingSetWord(const ButtonBinding& binding)
{
    if (binding.kind == action_kind::kDisabled) return "disable";
    const std::string text = BindingText(binding);
    // What no menu entry or key name shows stays in its raw form, which set takes as it is.
    if (text.starts_with("kind ")) return text;
    std::string word;
    for (const char c : text)
        word += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

nlohmann::ordered_json SettingsJson(const ProfileRecord& record)
{
    nlohmann::ordered_json out;
    out["cpi"] = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < kCpiStepCount; ++i) {
        out["cpi"].push_back({{"step", i + 1},
                              {"value", static_cast<std::int16_t>(record.cpiX[i])},
                              {"enabled", record.cpiStepOff[i] == kCpiStepOn},
                              {"colour", ColourText(record.cpiLedColour[i])}});
    }
    out["liftOff"] = LiftOffText(record.liftOffCode);
    out["smoothing"] = record.smoothing == 1;
    out["buttons"] = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < kShownButtons; ++i) {
        out["buttons"].push_back({{"button", i + 1},
                                  {"binding", BindingSetWord(record.buttons[i])},
                                  {"caption", BindingText(record.buttons[i])}});
    }
    return out;
}

// Reads the words into changes; on a mistake, the sentence that says what is allowed.
std::optional<std::string> ParseChanges(const std::vector<std::string>& arguments,
                                        std::vector<Change>& changes)
{
    const std::vector<std::string> words = SetWords(arguments);
    std::size_t at = 0;
    const auto next = [&]() -> std::optional<std::string> {
        if (at >= words.size()) return std::nullopt;
        return words[at++];
    };
    // Where the words of one change end in show's line form: at the next setting's name.
    const auto startsChange = [&](std::size_t i) {
        std::string word = words[i];
        if (word.ends_with(':')) word.pop_back();
        if (word == "button") {
            return i + 1 < words.size() &&
                   (IsStepWithColon(words[i + 1]) ||
                    (words[i + 1].size() == 1 && words[i + 1][0] >= '1' && words[i + 1][0] <= '6'));
        }
        return std::find(SettingNames().begin(), SettingNames().end(), word) !=
               SettingNames().end();
    };
    while (at < words.size()) {
        std::string name = words[at++];
        // "lift-off:" and "smoothing:" as show prints them.
        if (name.size() > 1 && name.back() == ':') name.pop_back();
        Change change{};
        if (name == "cpi" || name == "dpi" || name == "cpi-step" || name == "colour" ||
            name == "color") {
            auto stepWord = next();
            // "cpi 1: 400 on #fdc415": the value, then the step's state and colour.
            const bool line = name == "cpi" && stepWord && IsStepWithColon(*stepWord);
            if (line) stepWord->pop_back();
            const auto step = stepWord ? Step(*stepWord) : std::nullopt;
            if (!step) return name + " needs a step from 1 to 4";
            change.index = *step;
            const auto value = next();
            if (!value) return name + " " + *stepWord + " needs a value";
            if (name == "cpi" || name == "dpi") {
                change.what = Change::What::Cpi;
                if (!ParseCpiText(*value, change.cpi)) {
                    return name + " " + *stepWord + " needs a number (50 to 16000), not " +
                           Quoted(*value);
                }
                change.cpiText = *value;
                if (line && at < words.size() && OnOff(words[at])) {
                    changes.push_back(change);
                    change.what = Change::What::CpiStep;
                    change.value = *OnOff(words[at++]) ? 1 : 0;
                }
                std::int32_t colour = 0;
                if (line && at < words.size() && !startsChange(at) &&
                    ParseColour(words[at], colour)) {
                    changes.push_back(change);
                    change.what = Change::What::Colour;
                    change.value = colour;
                    ++at;
                }
            } else if (name == "cpi-step") {
                change.what = Change::What::CpiStep;
                const auto on = OnOff(*value);
                if (!on) return "cpi-step " + *stepWord + " takes on or off";
                change.value = *on ? 1 : 0;
            } else {
                change.what = Change::What::Colour;
                std::int32_t colour = 0;
                if (!ParseColour(*value, colour)) return ColourMistake(name, *stepWord, *value);
                change.value = colour;
            }
        } else if (name == "lift-off") {
            change.what = Change::What::LiftOff;
            const auto value = next();
            if (value == "2mm") {
                change.value = kLiftOff2mm;
            } else if (value == "3mm") {
                change.value = kLiftOff3mm;
            } else if (value == "code" && at < words.size() && words[at].size() <= 3 &&
                       !words[at].empty() &&
                       std::all_of(words[at].begin(), words[at].end(),
                                   [](char c) { return c >= '0' && c <= '9'; }) &&
                       std::stoi(words[at]) <= 255) {
                // What show prints for a code the page does not offer: kept as it is.
                change.value = std::stoi(words[at++]);
            } else {
                return "lift-off takes 2mm or 3mm";
            }
        } else if (name == "smoothing") {
            change.what = Change::What::Smoothing;
            const auto value = next();
            const auto on = value ? OnOff(*value) : std::nullopt;
            if (!on) return "smoothing takes on or off";
            change.value = *on ? 1 : 0;
        } else if (name == "button") {
            change.what = Change::What::Button;
            auto numberWord = next();
            const bool line = numberWord && IsStepWithColon(*numberWord);
            if (line) numberWord->pop_back();
            if (!numberWord || numberWord->size() != 1 || (*numberWord)[0] < '1' ||
                (*numberWord)[0] > '5') {
                return "button takes 3, 4 or 5, then a binding";
            }
            change.index = static_cast<std::size_t>((*numberWord)[0] - '1');
            // In show's line form the binding is every word up to the next setting.
            std::optional<std::string> binding;
            if (line) {
                while (at < words.size() && !(binding && startsChange(at)))
                    binding = (binding ? *binding + " " : "") + words[at++];
            } else {
                binding = next();
            }
            if (!binding) return "button " + *numberWord + " needs a binding: " + BindingWords();
            change.binding.button = static_cast<std::uint8_t>(change.index);
            std::string error;
            if (!ParseBinding(*binding, change.binding, error)) {
                if (change.index < kFirstFreeButton - 1) {
                    return "buttons 1 and 2 stay left and right click; button takes 3, 4 or 5";
                }
                return error + "; a binding is " + BindingWords();
            }
            // Buttons 1 and 2 keep their clicks; naming the click they have changes nothing.
            if (change.index < kFirstFreeButton - 1) {
                const ButtonBinding fixed = DefaultBindings()[change.index];
                if (change.binding.kind != fixed.kind || change.binding.code != fixed.code ||
                    change.binding.key != fixed.key) {
                    return "buttons 1 and 2 stay left and right click; button takes 3, 4 or 5";
                }
            }
        } else {
            std::string sentence = Quoted(name) + " is not a setting; " + kSetUsage;
            const std::string near = NearestWord(name, SettingNames());
            if (!near.empty()) sentence += ". Did you mean \"" + near + "\"?";
            return sentence;
        }
        changes.push_back(change);
    }
    if (changes.empty()) return std::string("nothing to change; ") + kSetUsage;
    return std::nullopt;
}

// Applies the changes to the record; the notes say where a value was not taken as given.
void ApplyChanges(const std::vector<Change>& changes, ProfileRecord& record,
                  std::vector<std::string>& notes)
{
    for (const Change& change : changes) {
        switch (change.what) {
            case Change::What::Cpi: {
                const std::uint16_t stored = SnapCpi(change.cpi);
                if (stored != change.cpi) {
                    notes.push_back("cpi " + std::to_string(change.index + 1) + ": " +
                                    change.cpiText + " stored as " + std::to_string(stored));
                }
                record.cpiX[change.index] = record.cpiY[change.index] = stored;
                break;
            }
            case Change::What::CpiStep:
                record.cpiStepOff[change.index] = change.value == 1 ? kCpiStepOn : kCpiStepOff;
                break;
            case Change::What::Colour:
                record.cpiLedColour[change.index] = change.value;
                break;
            case Change::What::LiftOff:
                record.liftOffCode = static_cast<std::uint8_t>(change.value);
                break;
            case Change::What::Smoothing:
                record.smoothing = change.value;
                break;
            case Change::What::Button:
                // A binding that reads as the one the button has keeps it: show names some apart
                // by nothing (the keypad's "/" and the main block's, modifiers alone as read
                // back, a modifier key with its own bit), so show's lines fed back change nothing.
                if (BindingText(change.binding) == BindingText(record.buttons[change.index]))
                    break;
                record.buttons[change.index].kind = change.binding.kind;
                record.buttons[change.index].code = change.binding.code;
                record.buttons[change.index].key = change.binding.key;
                break;
        }
    }
}

}  // namespace vx7::cli
