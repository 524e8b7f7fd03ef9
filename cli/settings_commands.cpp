// vx7ctl show and set: the mouse's settings in the words the configuration program shows, and
// one change per word group, each set saved and applied as the window's Apply does.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli_context.h"
#include "commands.h"
#include "vx7/profiles/actions.h"
#include "vx7/profiles/mouse_flows.h"
#include "vx7/profiles/profile_store.h"
#include "vx7/profiles/settings_block.h"
#include "vx7/profiles/settings_words.h"
#include "vx7/profiles/text.h"

namespace vx7::cli {
namespace {

// The rows of the button page: buttons 1 and 2 are fixed, 3 to 5 take any binding.
constexpr std::size_t kShownButtons = 5;
constexpr std::size_t kFirstFreeButton = 3;

struct ShowOptions {
    bool json = false;
};

struct SetOptions {
    std::vector<std::string> words;
    std::string dataFolder;
};

void PrintSettings(const ProfileRecord& record, bool json)
{
    if (json) {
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
            out["buttons"].push_back(
                {{"button", i + 1}, {"binding", BindingText(record.buttons[i])}});
        }
        std::printf("%s\n", JsonText(out).c_str());
        return;
    }
    for (std::size_t i = 0; i < kCpiStepCount; ++i) {
        // The page shows the value as a signed 16-bit number.
        std::printf("cpi %zu: %d %s %s\n", i + 1, static_cast<std::int16_t>(record.cpiX[i]),
                    record.cpiStepOff[i] == kCpiStepOn ? "on" : "off",
                    ColourText(record.cpiLedColour[i]).c_str());
    }
    std::printf("lift-off: %s\n", LiftOffText(record.liftOffCode).c_str());
    std::printf("smoothing: %s\n", record.smoothing == 1 ? "on" : "off");
    for (std::size_t i = 0; i < kShownButtons; ++i) {
        std::printf("button %zu: %s\n", i + 1, BindingText(record.buttons[i]).c_str());
    }
}

// One change of a set, checked before anything is read or written.
struct Change {
    enum class What { Cpi, CpiStep, Colour, LiftOff, Smoothing, Button } what;
    std::size_t index = 0;  // step or button, from 0
    int value = 0;
    std::uint64_t cpi = 0;  // however large
    std::string cpiText;    // digits as given
    ButtonBinding binding{};
};

constexpr const char* kSetUsage =
    "changes are: cpi STEP VALUE, cpi-step STEP on|off, colour STEP #rrggbb, lift-off 2mm|3mm, "
    "smoothing on|off, button 3|4|5 BINDING";

// A word of the user's quoted in a message.
std::string Quoted(std::string_view word)
{
    return "\"" + DisplayText(word) + "\"";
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

// Reads the words into changes; on a mistake, the sentence that says what is allowed.
std::optional<std::string> ParseChanges(const std::vector<std::string>& words,
                                        std::vector<Change>& changes)
{
    std::size_t at = 0;
    const auto next = [&]() -> std::optional<std::string> {
        if (at >= words.size()) return std::nullopt;
        return words[at++];
    };
    while (at < words.size()) {
        const std::string name = words[at++];
        Change change{};
        if (name == "cpi" || name == "cpi-step" || name == "colour" || name == "color") {
            const auto stepWord = next();
            const auto step = stepWord ? Step(*stepWord) : std::nullopt;
            if (!step) return name + " needs a step from 1 to 4";
            change.index = *step;
            const auto value = next();
            if (!value) return name + " " + *stepWord + " needs a value";
            if (name == "cpi") {
                change.what = Change::What::Cpi;
                if (!ParseCpiText(*value, change.cpi)) {
                    return "cpi " + *stepWord + " needs a number (50 to 16000), not " +
                           Quoted(*value);
                }
                change.cpiText = *value;
            } else if (name == "cpi-step") {
                change.what = Change::What::CpiStep;
                const auto on = OnOff(*value);
                if (!on) return "cpi-step " + *stepWord + " takes on or off";
                change.value = *on ? 1 : 0;
            } else {
                change.what = Change::What::Colour;
                std::int32_t colour = 0;
                if (!ParseColourText(*value, colour)) {
                    return name + " " + *stepWord + " takes a colour as #rrggbb, not " +
                           Quoted(*value);
                }
                change.value = colour;
            }
        } else if (name == "lift-off") {
            change.what = Change::What::LiftOff;
            const auto value = next();
            if (value == "2mm") {
                change.value = kLiftOff2mm;
            } else if (value == "3mm") {
                change.value = kLiftOff3mm;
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
            const auto numberWord = next();
            if (numberWord == "1" || numberWord == "2") {
                return "buttons 1 and 2 stay left and right click; button takes 3, 4 or 5";
            }
            if (!numberWord || numberWord->size() != 1 || (*numberWord)[0] < '3' ||
                (*numberWord)[0] > '5') {
                return "button takes 3, 4 or 5, then a binding";
            }
            change.index = static_cast<std::size_t>((*numberWord)[0] - '1');
            const auto binding = next();
            if (!binding) return "button " + *numberWord + " needs a binding: " + BindingWords();
            change.binding.button = static_cast<std::uint8_t>(change.index);
            std::string error;
            if (!ParseBindingWords(*binding, change.binding, error)) {
                return error + "; a binding is " + BindingWords();
            }
        } else {
            return Quoted(name) + " is not a setting; " + kSetUsage;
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
                record.buttons[change.index].kind = change.binding.kind;
                record.buttons[change.index].code = change.binding.code;
                record.buttons[change.index].key = change.binding.key;
                break;
        }
    }
}

bool FlowOk(CliContext& ctx, const FlowResult& result)
{
    return ctx.Check(result);
}

void ShowCommand(CliContext& ctx, const ShowOptions& options)
{
    ProfileRecord record = StartupProfile();
    if (FlowOk(ctx, ReadMouseIntoRecord(ctx.Channel(), record)))
        PrintSettings(record, options.json);
}

void SetCommand(CliContext& ctx, const SetOptions& options)
{
    std::vector<Change> changes;
    if (const auto mistake = ParseChanges(options.words, changes)) {
        ctx.UsageError(*mistake + ".");
        return;
    }
    const std::string dataFolder = ResolveDataFolder(options.dataFolder);
    ProfileRecord record = StartupProfile();
    (void)LoadSavedProfile(record, dataFolder);
    if (!FlowOk(ctx, ReadMouseIntoRecord(ctx.Channel(), record))) return;

    std::vector<std::string> notes;
    ApplyChanges(changes, record, notes);
    if (std::none_of(record.cpiStepOff.begin(), record.cpiStepOff.end(),
                     [](std::int32_t off) { return off == kCpiStepOn; })) {
        ctx.UsageError("At least one CPI step stays on; nothing was written.");
        return;
    }
    // As the window's Apply: a failed save is reported, and the mouse is written all the same.
    const ApplyFlowResult applied = SaveAndWriteRecord(ctx.Channel(), record, dataFolder);
    (void)ctx.Check(applied.save);
    if (!FlowOk(ctx, applied.write)) return;
    for (const std::string& note : notes) std::printf("%s\n", note.c_str());
}

}  // namespace

void AddSettingsCommands(CLI::App& app, CliContext& ctx)
{
    auto show = std::make_shared<ShowOptions>();
    auto* showCommand = app.add_subcommand("show", "Show the mouse's settings in words");
    showCommand->add_flag("--json", show->json, "Machine-readable output");
    showCommand->callback([&ctx, show] { ShowCommand(ctx, *show); });

    auto set = std::make_shared<SetOptions>();
    auto* setCommand =
        app.add_subcommand("set", "Change settings, save the profile and apply it to the mouse");
    setCommand
        ->add_option("CHANGE", set->words,
                     "cpi STEP VALUE | cpi-step STEP on|off | colour STEP #rrggbb | "
                     "lift-off 2mm|3mm | smoothing on|off | button 3|4|5 BINDING")
        ->required();
    setCommand->add_option("--data", set->dataFolder,
                           "Data folder to keep the profile in (default: from Config.ini)");
    setCommand->callback([&ctx, set] { SetCommand(ctx, *set); });
}

}  // namespace vx7::cli
