// vx7ctl profile new|show|export|import|block, read, apply: the profile files and the mouse's
// settings, the way the configuration program handles them.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <system_error>

#include "cli_context.h"
#include "vx7/base/hex_dump.h"
#include "vx7/device/file_io.h"
#include "vx7/device/mouse_commands.h"
#include "vx7/profiles/byte_stream.h"
#include "vx7/profiles/mouse_flows.h"
#include "vx7/profiles/profile_file.h"
#include "vx7/profiles/profile_json.h"
#include "vx7/profiles/profile_record.h"
#include "vx7/profiles/profile_store.h"
#include "vx7/profiles/program_paths.h"
#include "vx7/profiles/settings_block.h"
#include "vx7/profiles/text.h"

namespace vx7::cli {
namespace {

// The inputs of the commands; they live as long as the parse.
struct ProfileArgs {
    std::string file;
    std::string out;
    std::string dataFolder;
};

ProfileArgs& Args()
{
    static ProfileArgs args;
    return args;
}

std::string DataFolder()
{
    return ResolveDataFolder(Args().dataFolder);
}

// Reads a profile file into the record, or says why not.
// Why a file we could not take in was not even read, in one sentence; empty when it could be.
std::string UnreadableFile(const std::string& path)
{
    std::string bytes;
    std::string problem;
    switch (ReadBoundedFile(path, static_cast<std::size_t>(ByteStream::kMaxFileSize), bytes, problem)) {
        case BoundedRead::Ok:
            return {};
        case BoundedRead::CannotOpen:
            return "Cannot open " + DisplayText(path) + ": " + problem + ".";
        case BoundedRead::TooLarge:
            return "Cannot read " + DisplayText(path) + ": " + problem + ".";
    }
    return {};
}

bool LoadProfileFile(CliContext& ctx, const std::string& path, ProfileRecord& record)
{
    if (ReadProfile(path, record) == 1) return true;
    const std::string unreadable = UnreadableFile(path);
    ctx.Fail(!unreadable.empty() ? unreadable
                                 : DisplayText(path) + " is not a VX7 profile file, or it is cut short.");
    return false;
}

// One "key: value" line per field, in the order of the JSON object.
void PrintProfile(const ProfileRecord& record, bool json)
{
    std::string text;
    std::string error;
    (void)ProfileToJson(record, NameText::Lossy, text, error);
    if (json) {
        std::printf("%s\n", text.c_str());
        return;
    }
    // Text from the file is escaped for the terminal; the JSON form above stays exact.
    if (!record.filePath.empty())
        std::printf("filePath: %s\n", DisplayText(record.filePath, 4096).c_str());
    const auto object = nlohmann::ordered_json::parse(text, nullptr, false);
    for (const auto& [key, value] : object.items()) {
        if (key == "buttons") {
            for (const auto& binding : value) {
                std::printf("button %d: kind %d code %d key %d\n", binding["button"].get<int>(),
                            binding["kind"].get<int>(), binding["code"].get<int>(),
                            binding["key"].get<int>());
            }
        } else if (value.is_array()) {
            std::string line;
            for (const auto& item : value) line += (line.empty() ? "" : " ") + item.dump();
            std::printf("%s: %s\n", key.c_str(), line.c_str());
        } else if (value.is_string()) {
            std::printf("%s: %s\n", key.c_str(), DisplayText(value.get<std::string>(), 256).c_str());
        } else {
            std::printf("%s: %s\n", key.c_str(), value.dump().c_str());
        }
    }
}

bool WriteText(const std::string& path, const std::string& text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return WriteFileReplacing(path, std::span(bytes, text.size())) == 1;
}

void ProfileNew(CliContext& ctx)
{
    if (WriteProfile(StartupProfile(), Args().file) != 1) {
        ctx.Fail("Cannot write " + Args().file + ".");
    }
}

void ProfileShow(CliContext& ctx, bool json)
{
    ProfileRecord record = StartupProfile();
    if (!LoadProfileFile(ctx, Args().file, record)) return;
    PrintProfile(record, json);
}

void ProfileExport(CliContext& ctx)
{
    ProfileRecord record = StartupProfile();
    if (!LoadProfileFile(ctx, Args().file, record)) return;
    std::string json;
    std::string error;
    if (!ProfileToJson(record, NameText::Exact, json, error)) {
        ctx.Fail("Cannot export " + Args().file + ": " + error + ".");
        return;
    }
    if (!WriteText(Args().out, json + "\n")) ctx.Fail("Cannot write " + Args().out + ".");
}

void ProfileImport(CliContext& ctx)
{
    ByteStream in;
    if (in.ReadFromFile(Args().file) != 1) {
        const std::string unreadable = UnreadableFile(Args().file);
        ctx.Fail(!unreadable.empty() ? unreadable : "Cannot open " + DisplayText(Args().file) + ".");
        return;
    }
    const auto data = in.Data();
    const std::string text(data.begin(), data.end());
    ProfileRecord record = StartupProfile();
    std::string error;
    if (!ProfileFromJson(text, record, error)) {
        ctx.Fail("Cannot import " + Args().file + ": " + error + ".");
        return;
    }
    if (WriteProfile(record, Args().out) != 1) ctx.Fail("Cannot write " + Args().out + ".");
}

void ProfileBlock(CliContext& ctx)
{
    ProfileRecord record = StartupProfile();
    if (!LoadProfileFile(ctx, Args().file, record)) return;
    std::fputs(HexDump(ProfileToBlock(record)).c_str(), stdout);
}

// The saved profile with the mouse's block read over it, as the program does at start-up.
void ReadCommand(CliContext& ctx, bool json)
{
    ProfileRecord record = StartupProfile();
    (void)LoadSavedProfile(record, DataFolder());
    if (ctx.Check(ReadMouseIntoRecord(ctx.Channel(), record))) PrintProfile(record, json);
}

// Saves the profile, then writes it to the mouse: status, block write, commit.
void ApplyCommand(CliContext& ctx)
{
    const std::string dataFolder = DataFolder();
    ProfileRecord record = StartupProfile();
    if (!Args().file.empty()) {
        if (!LoadProfileFile(ctx, Args().file, record)) return;
    } else {
        (void)LoadSavedProfile(record, dataFolder);
    }
    // As in the program, a failed save does not hold back the write to the mouse, but it is
    // reported.
    (void)ctx.Check(SaveRecord(record, dataFolder));
    (void)ctx.Check(
        WriteBlockToMouse(ctx.Channel(), ProfileToBlock(record), record.onboardProfile));
}

void AddDataOption(CLI::App& command)
{
    command.add_option("--data", Args().dataFolder,
                       "Data folder to keep the profile in (default: from Config.ini)");
}

}  // namespace

std::string ResolveDataFolder(const std::string& option)
{
    if (option.empty()) return ReadSettingsFile().dataFolder;
    // The list file keeps the profile's full path; a relative one would only be found again
    // from the same working folder.
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(option, ec);
    if (ec) return option;
    std::string folder = absolute.lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

void AddProfileCommands(CLI::App& app, CliContext& ctx)
{
    ProfileArgs& args = Args();

    auto* profile = app.add_subcommand("profile", "Create, show, convert profile files");
    profile->require_subcommand(1);

    auto* create = profile->add_subcommand("new", "Write the default profile to FILE");
    create->add_option("FILE", args.file, "Profile file to write")->required();
    create->callback([&ctx] { ProfileNew(ctx); });

    auto* show = profile->add_subcommand("show", "Print every field of a profile file");
    show->add_option("FILE", args.file, "Profile file")->required();
    auto* showJson = AddJsonFlag(*show);
    show->callback([&ctx, showJson] { ProfileShow(ctx, showJson->count() > 0); });

    auto* exportCommand = profile->add_subcommand("export", "Convert a profile file to JSON");
    exportCommand->add_option("FILE", args.file, "Profile file")->required();
    exportCommand->add_option("OUT", args.out, "JSON file to write")->required();
    exportCommand->callback([&ctx] { ProfileExport(ctx); });

    auto* importCommand = profile->add_subcommand("import", "Convert JSON to a profile file");
    importCommand->add_option("IN", args.file, "JSON file")->required();
    importCommand->add_option("OUT", args.out, "Profile file to write")->required();
    importCommand->callback([&ctx] { ProfileImport(ctx); });

    auto* block = profile->add_subcommand("block", "Print the settings block of a profile file");
    block->add_option("FILE", args.file, "Profile file")->required();
    block->callback([&ctx] { ProfileBlock(ctx); });

    auto* read = app.add_subcommand("read", "Show the saved profile with the mouse's settings");
    auto* readJson = AddJsonFlag(*read);
    AddDataOption(*read);
    read->callback([&ctx, readJson] { ReadCommand(ctx, readJson->count() > 0); });

    auto* apply = app.add_subcommand("apply", "Save a profile and write it to the mouse");
    apply->add_option("FILE", args.file, "Profile file (default: the saved profile)");
    AddDataOption(*apply);
    apply->callback([&ctx] { ApplyCommand(ctx); });
}

}  // namespace vx7::cli
