// vx7ctl profile new|show|export|import|block, read, apply: the profile files and the mouse's
// settings, the way the configuration program handles them.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <system_error>

#include "cli_context.h"
#include "commands.h"
#include "settings_text.h"
#include "vx7/base/hex_dump.h"
#include "vx7/base/utf.h"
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

// Each command's options; the command's callback owns them, so they live as long as the parse.
struct FileOptions {  // profile new, profile block
    std::string file;
};

struct ShowOptions {
    std::string file;
    bool json = false;
};

struct ConvertOptions {  // profile export, profile import
    std::string in;
    std::string out;
};

struct ReadOptions {
    std::string dataFolder;
    bool json = false;
};

struct ApplyOptions {
    std::string file;
    std::string dataFolder;
};

// --data as given, or the settings file's choice.
std::string DataFolder(const std::string& option)
{
    return ResolveDataFolder(option);
}

// Reads a profile file into the record, or says why not.
// Why a file we could not take in was not even read, in one sentence; empty when it could be.
std::string UnreadableFile(const std::string& path)
{
    std::string bytes;
    std::string problem;
    switch (
        ReadBoundedFile(path, static_cast<std::size_t>(ByteStream::kMaxFileSize), bytes, problem)) {
        case BoundedRead::Ok:
            return {};
        case BoundedRead::CannotOpen:
            return "Cannot open " + Shown(path) + ": " + problem + ".";
        case BoundedRead::TooLarge:
            return "Cannot read " + Shown(path) + ": " + problem + ".";
    }
    return {};
}

bool LoadProfileFile(CliContext& ctx, const std::string& path, ProfileRecord& record)
{
    if (ReadProfile(path, record) == 1) return true;
    const std::string unreadable = UnreadableFile(path);
    ctx.Fail(!unreadable.empty() ? unreadable
                                 : Shown(path) + " is not a VX7 profile file, or it is cut short.");
    return false;
}

// One "key: value" line per field, in the order of the JSON object.
void PrintProfile(const ProfileRecord& record, bool json)
{
    std::string text;
    std::string error;
    (void)ProfileToJson(record, NameText::Lossy, text, error);
    if (json) {
        // The name is text from the file: written with \\u escapes past ASCII, so it steers no
        // terminal.
        const auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
        std::printf("%s\n", parsed.is_discarded() ? "{}" : JsonText(parsed).c_str());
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
            std::printf("%s: %s\n", key.c_str(),
                        DisplayText(value.get<std::string>(), 256).c_str());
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

void ProfileNew(CliContext& ctx, const FileOptions& options)
{
    if (WriteProfile(StartupProfile(), options.file) != 1) {
        ctx.Fail("Cannot write " + Shown(options.file) + ".");
    }
}

void ProfileShow(CliContext& ctx, const ShowOptions& options)
{
    ProfileRecord record = StartupProfile();
    if (!LoadProfileFile(ctx, options.file, record)) return;
    PrintProfile(record, options.json);
}

void ProfileExport(CliContext& ctx, const ConvertOptions& options)
{
    ProfileRecord record = StartupProfile();
    if (!LoadProfileFile(ctx, options.in, record)) return;
    std::string json;
    std::string error;
    if (!ProfileToJson(record, NameText::Exact, json, error)) {
        ctx.Fail("Cannot export " + Shown(options.in) + ": " + error + ".");
        return;
    }
    if (!WriteText(options.out, json + "\n")) ctx.Fail("Cannot write " + Shown(options.out) + ".");
}

void ProfileImport(CliContext& ctx, const ConvertOptions& options)
{
    ByteStream in;
    if (in.ReadFromFile(options.in) != 1) {
        const std::string unreadable = UnreadableFile(options.in);
        ctx.Fail(!unreadable.empty() ? unreadable : "Cannot open " + Shown(options.in) + ".");
        return;
    }
    const auto data = in.Data();
    const std::string text(data.begin(), data.end());
    ProfileRecord record = StartupProfile();
    std::string error;
    if (!ProfileFromJson(text, record, error)) {
        ctx.Fail("Cannot import " + Shown(options.in) + ": " + error + ".");
        return;
    }
    if (WriteProfile(record, options.out) != 1)
        ctx.Fail("Cannot write " + Shown(options.out) + ".");
}

void ProfileBlock(CliContext& ctx, const FileOptions& options)
{
    ProfileRecord record = StartupProfile();
    if (!LoadProfileFile(ctx, options.file, record)) return;
    std::fputs(HexDump(ProfileToBlock(record)).c_str(), stdout);
}

// The saved profile with the mouse's block read over it, as the program does at start-up.
void ReadCommand(CliContext& ctx, const ReadOptions& options)
{
    ProfileRecord record = StartupProfile();
    (void)LoadSavedProfile(record, DataFolder(options.dataFolder));
    if (!ctx.Check(ReadMouseIntoRecord(ctx.Channel(), record))) return;
    if (!options.json) {
        PrintProfile(record, false);
        return;
    }
    // The shape of show --json, with the profile the settings are saved in.
    nlohmann::ordered_json out;
    out["profile"] = {{"name", Utf16ToUtf8Lossy(record.name)}, {"file", record.filePath}};
    const nlohmann::ordered_json settings = SettingsJson(record);
    for (const auto& [key, value] : settings.items()) out[key] = value;
    std::printf("%s\n", JsonText(out).c_str());
}

// Saves the profile, then writes it to the mouse: status, block write, commit.
void ApplyCommand(CliContext& ctx, const ApplyOptions& options)
{
    const std::string dataFolder = DataFolder(options.dataFolder);
    ProfileRecord record = StartupProfile();
    if (!options.file.empty()) {
        if (!LoadProfileFile(ctx, options.file, record)) return;
    } else {
        (void)LoadSavedProfile(record, dataFolder);
    }
    // As in the program, a failed save does not hold back the write to the mouse, but it is
    // reported.
    const ApplyFlowResult applied = SaveAndWriteRecord(ctx.Channel(), record, dataFolder);
    (void)ctx.Check(applied.save);
    (void)ctx.Check(applied.write);
}

void AddDataOption(CLI::App& command, std::string& dataFolder)
{
    command.add_option("--data", dataFolder,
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
    auto* profile = app.add_subcommand("profile", "Create, show, convert profile files");
    profile->require_subcommand(1);

    auto* create = profile->add_subcommand("new", "Write the default profile to FILE");
    auto createOptions = std::make_shared<FileOptions>();
    create->add_option("FILE", createOptions->file, "Profile file to write")->required();
    create->callback([&ctx, createOptions] { ProfileNew(ctx, *createOptions); });

    auto* show = profile->add_subcommand("show", "Print every field of a profile file");
    auto showOptions = std::make_shared<ShowOptions>();
    show->add_option("FILE", showOptions->file, "Profile file")->required();
    AddJsonFlag(*show, showOptions->json);
    show->callback([&ctx, showOptions] { ProfileShow(ctx, *showOptions); });

    auto* exportCommand = profile->add_subcommand("export", "Convert a profile file to JSON");
    auto exportOptions = std::make_shared<ConvertOptions>();
    exportCommand->add_option("FILE", exportOptions->in, "Profile file")->required();
    exportCommand->add_option("OUT", exportOptions->out, "JSON file to write")->required();
    exportCommand->callback([&ctx, exportOptions] { ProfileExport(ctx, *exportOptions); });

    auto* importCommand = profile->add_subcommand("import", "Convert JSON to a profile file");
    auto importOptions = std::make_shared<ConvertOptions>();
    importCommand->add_option("IN", importOptions->in, "JSON file")->required();
    importCommand->add_option("OUT", importOptions->out, "Profile file to write")->required();
    importCommand->callback([&ctx, importOptions] { ProfileImport(ctx, *importOptions); });

    auto* block = profile->add_subcommand("block", "Print the settings block of a profile file");
    auto blockOptions = std::make_shared<FileOptions>();
    block->add_option("FILE", blockOptions->file, "Profile file")->required();
    block->callback([&ctx, blockOptions] { ProfileBlock(ctx, *blockOptions); });

    auto* read = app.add_subcommand("read", "Show the saved profile with the mouse's settings");
    auto readOptions = std::make_shared<ReadOptions>();
    AddJsonFlag(*read, readOptions->json);
    AddDataOption(*read, readOptions->dataFolder);
    read->callback([&ctx, readOptions] { ReadCommand(ctx, *readOptions); });

    auto* apply = app.add_subcommand("apply", "Save a profile and write it to the mouse");
    auto applyOptions = std::make_shared<ApplyOptions>();
    apply->add_option("FILE", applyOptions->file, "Profile file (default: the saved profile)");
    AddDataOption(*apply, applyOptions->dataFolder);
    apply->callback([&ctx, applyOptions] { ApplyCommand(ctx, *applyOptions); });
}

}  // namespace vx7::cli
