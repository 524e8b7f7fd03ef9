#include "settings_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <sstream>

#include "vx7/base/little_endian.h"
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

constexpr const char* kFixedButtons =
    "buttons 1 and 2 stay left and right click; button takes 3, 4 or 5";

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

// Where a mark of show's starts, in words.
constexpr const char* kMarkWord = "#";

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
        // A mark of show's ("  # the window stores 50") runs to the end of its line.
        std::istringstream lines(argument);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream split(line);
            for (std::string word; split >> word && word != kMarkWord;) words.push_back(word);
        }
    }
    return words;
}

// A byte in decimal digits, as show prints "code N".
std::optional<int> ByteWord(const std::string& word)
{
    if (word.empty() || word.size() > 3 ||
        !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int value = std::stoi(word);
    if (value > 255) return std::nullopt;
    return value;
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

namespace {

// A mark of what the window would do with a value: after the line, so the line's words stay
// those set takes, and set passes over it.
constexpr const char* kMark = "  # ";

// What the sensor page stores for a step's CPI: its edit shows the field signed, holds a value
// above 16000 to 16000 and one below 50 (a negative one too) to 50, and snaps the rest.
std::uint16_t WindowCpi(std::uint16_t held)
{
    const auto shown = static_cast<std::int16_t>(held);
    if (shown > kCpiMax) return static_cast<std::uint16_t>(kCpiMax);
    if (shown < kCpiMin) return static_cast<std::uint16_t>(kCpiMin);
    return SnapCpi(held);
}

std::string CpiMark(std::uint16_t x, std::uint16_t y)
{
    const std::uint16_t stored = WindowCpi(x);
    if (stored == x && y == x) return {};
    std::string mark = y != x ? "Y is " + std::to_string(y) + "; the window " : "the window ";
    const auto shown = static_cast<std::int16_t>(x);
    if (shown < 0) mark += "shows " + std::to_string(shown) + " and ";
    mark += "stores " + std::to_string(stored);
    if (y != x) mark += " for both";
    return mark;
}

// The byte as the block holds it.
std::uint8_t Byte(std::int32_t value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

std::string CodeWord(std::uint8_t byte)
{
    return "code " + std::to_string(byte);
}

std::string StepWord(std::int32_t stepOff)
{
    const std::uint8_t byte = Byte(stepOff);
    if (byte == Byte(kCpiStepOn)) return "on";
    if (byte == Byte(kCpiStepOff)) return "off";
    return CodeWord(byte);
}

std::string StepMark(std::int32_t stepOff)
{
    const std::uint8_t byte = Byte(stepOff);
    if (byte == Byte(kCpiStepOn) || byte == Byte(kCpiStepOff)) return {};
    return "the window stores the step as on or off";
}

std::string LiftOffMark(std::uint8_t code)
{
    if (code == kLiftOff2mm || code == kLiftOff3mm) return {};
    return "the window keeps the distance it shows";
}

std::string SmoothingMark(std::int32_t smoothing)
{
    return Byte(smoothing) > 1 ? "the window stores on" : "";
}

// A binding as show prints it: the window's caption where that names exactly this kind and
// code; else (the window shows "Left click" for a pair it does not know) "kind K code C", as
// the mouse holds it. Keys keep their names, which set takes back as the key the button has.
std::string ShownBinding(const ButtonBinding& binding)
{
    const std::string text = BindingText(binding);
    if (binding.kind == action_kind::kKeyboardKey || text.starts_with("kind ")) return text;
    ButtonBinding named = binding;
    std::string error;
    if (ParseBindingWords(CaptionWord(text), named, error) && named.kind == binding.kind &&
        named.code == binding.code)
        return text;
    return "kind " + std::to_string(binding.kind) + " code " + std::to_string(binding.code);
}

// A binding entry of the block as it stands, a kind the record does not take included; the key
// bytes count for a key binding alone, as they do when the block is read.
ButtonBinding BlockBinding(const SettingsBlock& block, std::size_t b)
{
    using namespace block_layout;
    const std::size_t at = kBindings + b * kBindingSize;
    ButtonBinding binding{static_cast<std::uint8_t>(b), block[at + kKindInBinding],
                          block[at + kCodeInBinding], 0};
    if (binding.kind == action_kind::kKeyboardKey) binding.key = GetLe16(block, at + kKeyInBinding);
    return binding;
}

// A binding as the mouse holds it: the block's when there is one, else the record's.
ButtonBinding HeldBinding(const ProfileRecord& record, const SettingsBlock* held, std::size_t b)
{
    return held != nullptr ? BlockBinding(*held, b) : record.buttons[b];
}

std::string BindingMark(const ButtonBinding& binding, std::size_t b)
{
    const std::string text = ShownBinding(binding);
    if (b < kFirstFreeButton - 1) {
        // Rows 1 and 2 offer their click alone.
        const std::string fixed = ShownBinding(DefaultBindings()[b]);
        return text == fixed ? std::string() : "the window stores " + fixed;
    }
    if (!text.starts_with("kind ")) return {};
    // A pair the window knows by another caption it shows, and stores, as that entry; what no
    // menu entry names the row cannot show, and it keeps what it showed before.
    const std::string caption = BindingText(binding);
    if (!caption.starts_with("kind ")) return "the window shows " + caption + " and stores that";
    return "the window cannot show this binding and does not keep it";
}

std::string Joined(const std::vector<std::string>& marks)
{
    std::string joined;
    for (const std::string& mark : marks) {
        if (!mark.empty()) joined += (joined.empty() ? "" : "; ") + mark;
    }
    return joined;
}

std::string Marked(std::string line, const std::vector<std::string>& marks)
{
    if (const std::string joined = Joined(marks); !joined.empty()) line += kMark + joined;
    return line + "\n";
}

}  // namespace

std::string SettingsLines(const ProfileRecord& record, const SettingsBlock* held)
{
    std::string text;
    for (std::size_t i = 0; i < kCpiStepCount; ++i) {
        // The mouse's value unsigned: the window's signed display is the window's.
        text +=
            Marked("cpi " + std::to_string(i + 1) + ": " + std::to_string(record.cpiX[i]) + " " +
                       StepWord(record.cpiStepOff[i]) + " " + ColourText(record.cpiLedColour[i]),
                   {CpiMark(record.cpiX[i], record.cpiY[i]), StepMark(record.cpiStepOff[i])});
    }
    text +=
        Marked("lift-off: " + LiftOffText(record.liftOffCode), {LiftOffMark(record.liftOffCode)});
    const std::uint8_t smoothing = Byte(record.smoothing);
    text += Marked(std::string("smoothing: ") + (smoothing == 1   ? "on"
                                                 : smoothing == 0 ? "off"
                                                                  : CodeWord(smoothing)),
                   {SmoothingMark(record.smoothing)});
    for (std::size_t i = 0; i < kShownButtons; ++i) {
        const ButtonBinding binding = HeldBinding(record, held, i);
        text += Marked("button " + std::to_string(i + 1) + ": " + ShownBinding(binding),
                       {BindingMark(binding, i)});
    }
    return text;
}

std::string BindingSetWord(const ButtonBinding& binding)
{
    const std::string text = ShownBinding(binding);
    // What no menu entry or key name shows stays in its raw form, which set takes as it is.
    if (text.starts_with("kind ")) return text;
    if (binding.kind == action_kind::kDisabled) return "disable";
    std::string word;
    for (const char c : text)
        word += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

nlohmann::ordered_json SettingsJson(const ProfileRecord& record, const SettingsBlock* held)
{
    nlohmann::ordered_json out;
    out["cpi"] = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < kCpiStepCount; ++i) {
        nlohmann::ordered_json step = {{"step", i + 1}, {"value", record.cpiX[i]}};
        if (record.cpiY[i] != record.cpiX[i]) step["valueY"] = record.cpiY[i];
        const std::string state = StepWord(record.cpiStepOff[i]);
        if (state == "on" || state == "off")
            step["enabled"] = state == "on";
        else
            step["enabled"] = state;
        step["colour"] = ColourText(record.cpiLedColour[i]);
        const std::string note =
            Joined({CpiMark(record.cpiX[i], record.cpiY[i]), StepMark(record.cpiStepOff[i])});
        if (!note.empty()) step["note"] = note;
        out["cpi"].push_back(step);
    }
    out["liftOff"] = LiftOffText(record.liftOffCode);
    if (const std::string note = LiftOffMark(record.liftOffCode); !note.empty())
        out["liftOffNote"] = note;
    const std::uint8_t smoothing = Byte(record.smoothing);
    if (smoothing <= 1)
        out["smoothing"] = smoothing == 1;
    else
        out["smoothing"] = CodeWord(smoothing);
    if (const std::string note = SmoothingMark(record.smoothing); !note.empty())
        out["smoothingNote"] = note;
    out["buttons"] = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < kShownButtons; ++i) {
        const ButtonBinding binding = HeldBinding(record, held, i);
        nlohmann::ordered_json button = {{"button", i + 1},
                                         {"binding", BindingSetWord(binding)},
                                         {"caption", BindingText(binding)}};
        if (const std::string note = BindingMark(binding, i); !note.empty()) button["note"] = note;
        out["buttons"].push_back(button);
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
        // A mark of show's given word by word runs to the next change.
        if (words[at] == kMarkWord) {
            for (++at; at < words.size() && !startsChange(at);) ++at;
            continue;
        }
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
                } else if (line && at + 1 < words.size() && words[at] == "code" &&
                           ByteWord(words[at + 1])) {
                    // A state that is neither on nor off, as show prints it: kept as it is.
                    changes.push_back(change);
                    change.what = Change::What::CpiStep;
                    change.stateCode = true;
                    change.value = *ByteWord(words[at + 1]);
                    at += 2;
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
                if (on) {
                    change.value = *on ? 1 : 0;
                } else if (*value == "code" && at < words.size() && ByteWord(words[at])) {
                    change.stateCode = true;
                    change.value = *ByteWord(words[at++]);
                } else {
                    return "cpi-step " + *stepWord + " takes on or off";
                }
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
            } else if (value == "code" && at < words.size() && ByteWord(words[at])) {
                // What show prints for a code the page does not offer: kept as it is.
                change.value = *ByteWord(words[at++]);
            } else {
                return "lift-off takes 2mm or 3mm";
            }
        } else if (name == "smoothing") {
            change.what = Change::What::Smoothing;
            const auto value = next();
            const auto on = value ? OnOff(*value) : std::nullopt;
            if (on) {
                change.value = *on ? 1 : 0;
            } else if (value == "code" && at < words.size() && ByteWord(words[at])) {
                // What show prints for a byte that is neither on nor off: kept as it is.
                change.value = *ByteWord(words[at++]);
            } else {
                return "smoothing takes on or off";
            }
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
                while (at < words.size() && words[at] != kMarkWord &&
                       !(binding && startsChange(at)))
                    binding = (binding ? *binding + " " : "") + words[at++];
            } else {
                binding = next();
            }
            if (!binding) return "button " + *numberWord + " needs a binding: " + BindingWords();
            change.binding.button = static_cast<std::uint8_t>(change.index);
            std::string error;
            if (!ParseBinding(*binding, change.binding, error)) {
                if (change.index < kFirstFreeButton - 1) return kFixedButtons;
                return error + "; a binding is " + BindingWords();
            }
            // Buttons 1 and 2 keep their clicks; naming the click they have changes nothing.
            // Show's line of another binding they hold is checked against the mouse.
            if (change.index < kFirstFreeButton - 1) {
                const ButtonBinding fixed = DefaultBindings()[change.index];
                if (change.binding.kind != fixed.kind || change.binding.code != fixed.code ||
                    change.binding.key != fixed.key) {
                    if (!line) return kFixedButtons;
                    change.onlyAsHeld = true;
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
                // The value the step holds stays as it is, whatever the window would make of it:
                // show's line fed back changes nothing.
                if (change.cpi == record.cpiX[change.index]) break;
                const std::uint16_t stored = SnapCpi(change.cpi);
                if (stored != change.cpi) {
                    notes.push_back("cpi " + std::to_string(change.index + 1) + ": " +
                                    change.cpiText + " stored as " + std::to_string(stored));
                }
                record.cpiX[change.index] = record.cpiY[change.index] = stored;
                break;
            }
            case Change::What::CpiStep:
                if (change.stateCode)
                    record.cpiStepOff[change.index] = change.value;
                else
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
                if (ShownBinding(change.binding) == ShownBinding(record.buttons[change.index]))
                    break;
                record.buttons[change.index].kind = change.binding.kind;
                record.buttons[change.index].code = change.binding.code;
                record.buttons[change.index].key = change.binding.key;
                break;
        }
    }
}

namespace {

// The bytes [at, at + count) of `from` into `to`.
void CopyBytes(const SettingsBlock& from, SettingsBlock& to, std::size_t at, std::size_t count)
{
    std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(at), count,
                to.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

std::optional<std::string> ChangeHeldBlock(const std::vector<Change>& changes,
                                           const SettingsBlock& held, ProfileRecord& record,
                                           SettingsBlock& block, std::vector<std::string>& notes)
{
    using namespace block_layout;
    for (const Change& change : changes) {
        if (change.what == Change::What::Button && change.onlyAsHeld &&
            ShownBinding(change.binding) != ShownBinding(BlockBinding(held, change.index)))
            return std::string(kFixedButtons);
    }
    const auto anyOn = [](const ProfileRecord& r) {
        return std::any_of(r.cpiStepOff.begin(), r.cpiStepOff.end(),
                           [](std::int32_t off) { return off == kCpiStepOn; });
    };
    ProfileRecord changed = record;
    ApplyChanges(changes, changed, notes);
    // A mouse that holds no step on keeps its steps as they are; a set does not turn the last
    // one off.
    if (anyOn(record) && !anyOn(changed))
        return std::string("At least one CPI step stays on; nothing was written");
    record = changed;

    // Only what a change names is written as the window's Apply writes it, and only where it
    // differs from what the mouse holds: a colour is not dimmed twice, a binding of a kind the
    // record cannot take stays, and neither does set correct what it was not asked to.
    const SettingsBlock applied = ProfileToBlock(record);
    block = held;
    for (const Change& change : changes) {
        const std::size_t i = change.index;
        switch (change.what) {
            case Change::What::Cpi: {
                const std::size_t at = kCpiSteps[i];
                if (GetLe16(held, at + kCpiXInStep) != record.cpiX[i] ||
                    GetLe16(held, at + kCpiYInStep) != record.cpiY[i])
                    CopyBytes(applied, block, at + kCpiXInStep, 4);
                break;
            }
            case Change::What::CpiStep:
                CopyBytes(applied, block, kCpiSteps[i], 1);
                break;
            case Change::What::Colour: {
                const std::size_t at = kCpiLedEntries[i];
                if (MakeColour(held[at], held[at + 1], held[at + 2]) != record.cpiLedColour[i])
                    CopyBytes(applied, block, at, 3);
                break;
            }
            case Change::What::LiftOff:
                CopyBytes(applied, block, kLiftOffCode, 1);
                break;
            case Change::What::Smoothing:
                CopyBytes(applied, block, kSmoothing, 1);
                break;
            case Change::What::Button: {
                const ButtonBinding& now = record.buttons[i];
                const ButtonBinding was = BlockBinding(held, i);
                if (now.kind != was.kind || now.code != was.code || now.key != was.key)
                    CopyBytes(applied, block, kBindings + i * kBindingSize, kBindingSize);
                break;
            }
        }
    }
    return std::nullopt;
}

}  // namespace vx7::cli
