// vx7ctl show and set: the mouse's settings in the words the configuration program shows, and
// one change per word group, each set saved and applied as the window's Apply does.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli_context.h"
#include "commands.h"
#include "settings_text.h"
#include "vx7/profiles/actions.h"
#include "vx7/profiles/mouse_flows.h"
#include "vx7/profiles/profile_store.h"
#include "vx7/profiles/settings_block.h"
#include "vx7/profiles/settings_words.h"
#include "vx7/profiles/text.h"

namespace vx7::cli {
namespace {

struct ShowOptions {
    bool json = false;
};

struct ResetOptions {
    std::string dataFolder;
};

struct SetOptions {
    std::vector<std::string> words;
    std::string dataFolder;
};

void PrintSettings(const ProfileRecord& record, const SettingsBlock& held, bool json)
{
    if (json)
        std::printf("%s\n", JsonText(SettingsJson(record, &held)).c_str());
    else
        std::fputs(SettingsLines(record, &held).c_str(), stdout);
}

bool FlowOk(CliContext& ctx, const FlowResult& result)
{
    return ctx.Check(result);
}

void ShowCommand(CliContext& ctx, const ShowOptions& options)
{
    ProfileRecord record = StartupProfile();
    SettingsBlock held{};
    if (!FlowOk(ctx, ReadMouseSettings(ctx.Channel(), held))) return;
    BlockToProfile(held, record);
    PrintSettings(record, held, options.json);
}

void SetCommand(CliContext& ctx, const SetOptions& options)
{
    std::vector<Change> changes;
    if (const auto mistake = ParseChanges(options.words, changes)) {
        ctx.UsageError(mistake->ends_with('?') ? *mistake : *mistake + ".");
        return;
    }
    const std::string dataFolder = ResolveDataFolder(options.dataFolder);
    // Held from the read to the commit: another program's change made in between would be
    // written over with what was read, while both said they had written theirs.
    HidChannel& channel = ctx.Channel();
    auto hold = channel.LockAccess();
    if (!hold.Held()) {
        (void)ctx.Check(
            channel.HoldProblem().empty() ? SequenceResult::Busy : SequenceResult::Failed, {},
            channel.HoldProblem());
        return;
    }
    ProfileRecord record = StartupProfile();
    (void)LoadSavedProfile(record, dataFolder);
    SettingsBlock held{};
    if (!FlowOk(ctx, ReadMouseSettings(channel, held))) return;
    BlockToProfile(held, record);

    std::vector<std::string> notes;
    SettingsBlock block{};
    if (const auto refused = ChangeHeldBlock(changes, held, record, block, notes)) {
        ctx.UsageError(*refused + ".");
        return;
    }
    // As the window's Apply: a failed save is reported, and the mouse is written all the same;
    // only what the changes name differs from what the mouse held.
    (void)ctx.Check(SaveRecord(record, dataFolder));
    if (!FlowOk(ctx, WriteBlockToMouse(channel, block, record.onboardProfile))) return;
    for (const std::string& note : notes) std::printf("%s\n", note.c_str());
}

void ResetCommand(CliContext& ctx, const ResetOptions& options)
{
    const std::string dataFolder = ResolveDataFolder(options.dataFolder);
    ProfileRecord record = FactoryProfile();
    // As the window's Default: saved as the active profile, then written to the mouse.
    const ApplyFlowResult applied = SaveAndWriteRecord(ctx.Channel(), record, dataFolder);
    (void)ctx.Check(applied.save);
    (void)ctx.Check(applied.write);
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
                     "cpi|dpi STEP VALUE | cpi-step STEP on|off | colour STEP COLOUR | "
                     "lift-off 2mm|3mm | smoothing on|off | button 3|4|5 BINDING, or lines "
                     "as show prints them")
        ->required();
    setCommand->add_option("--data", set->dataFolder,
                           "Data folder to keep the profile in (default: from Config.ini)");
    setCommand->callback([&ctx, set] { SetCommand(ctx, *set); });

    auto reset = std::make_shared<ResetOptions>();
    auto* resetCommand = app.add_subcommand(
        "reset", "Write the factory settings to the mouse and save them as the profile");
    resetCommand->add_option("--data", reset->dataFolder,
                             "Data folder to keep the profile in (default: from Config.ini)");
    resetCommand->callback([&ctx, reset] { ResetCommand(ctx, *reset); });
}

}  // namespace vx7::cli
