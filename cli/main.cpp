// vx7ctl: the command-line front end on the same core as the two windows.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli_context.h"
#include "commands.h"
#include "settings_text.h"
#include "vx7/version.h"

namespace {

using namespace vx7::cli;

struct Mistake {
    std::string sentence;
};

std::vector<std::string> CommandNames(const CLI::App& command)
{
    std::vector<std::string> names;
    for (const CLI::App* sub : command.get_subcommands({})) names.push_back(sub->get_name());
    return names;
}

// A word where a command belongs that names none: said before the parser says something less
// helpful ("A subcommand is required").
std::optional<Mistake> UnknownCommand(CLI::App& app, int argc, char** argv)
{
    CLI::App* at = &app;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--") return std::nullopt;
        if (word.starts_with("-")) {
            if (word == "--device") ++i;  // its value is no command
            continue;
        }
        const std::vector<std::string> names = CommandNames(*at);
        if (names.empty()) return std::nullopt;  // the command's own arguments from here
        CLI::App* sub = nullptr;
        try {
            sub = at->get_subcommand(word);
        } catch (const CLI::OptionNotFound&) {
            sub = nullptr;
        }
        if (sub == nullptr) {
            std::string sentence = "Unknown command '" + Shown(path + word) + "'.";
            const std::string near = NearestWord(word, names);
            if (!near.empty()) sentence += " Did you mean '" + path + near + "'?";
            return Mistake{sentence};
        }
        path += word + " ";
        at = sub;
    }
    return std::nullopt;
}

// The deepest command the parser got to.
const CLI::App* Deepest(const CLI::App& app)
{
    const CLI::App* at = &app;
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (const CLI::App* sub : at->get_subcommands()) {
            at = sub;
            deeper = true;
            break;
        }
    }
    return at;
}

// An option the command does not have, with the nearest one it does.
std::optional<Mistake> UnknownOption(const CLI::App& app, const std::vector<std::string>& extras)
{
    if (extras.empty() || !extras.front().starts_with("--")) return std::nullopt;
    std::string given = extras.front();
    given = given.substr(0, given.find('='));
    std::vector<std::string> names;
    for (const CLI::App* at = Deepest(app); at != nullptr; at = at->get_parent()) {
        for (const CLI::Option* option : at->get_options()) {
            for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
        }
    }
    std::string sentence = "Unknown option '" + Shown(given) + "'.";
    const std::string near = NearestWord(given, names);
    if (!near.empty()) sentence += " Did you mean '" + near + "'?";
    return Mistake{sentence};
}

int UsageMistake(const std::string& sentence)
{
    std::fprintf(stderr, "vx7ctl: %s\n", sentence.c_str());
    std::fprintf(stderr, "Run 'vx7ctl --help' for the commands.\n");
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"vx7ctl - read, change and apply VX7 mouse settings, check and write firmware"};
    app.require_subcommand(1);
    // Options of vx7ctl itself (--device) may follow the command's words too.
    app.fallthrough();
    app.set_help_all_flag("--help-all", "Show help for every command");
    app.set_version_flag("--version", std::string("vx7ctl ") + vx7::kPackageVersion);
    CliContext ctx;
    app.add_option("--device", ctx.device,
                   "The mouse to use, by its number or node from 'vx7ctl devices' (needed when "
                   "more than one is plugged in)");
    AddDeviceCommands(app, ctx);
    AddProfileCommands(app, ctx);
    AddFirmwareCommands(app, ctx);
    AddSettingsCommands(app, ctx);
    if (const auto mistake = UnknownCommand(app, argc, argv))
        return UsageMistake(mistake->sentence);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ExtrasError& e) {
        if (const auto mistake = UnknownOption(app, app.remaining(true)))
            return UsageMistake(mistake->sentence);
        return UsageMistake(Shown(e.what()));
    } catch (const CLI::ParseError& e) {
        // The parser's sentence quotes the user's words as they were typed.
        return UsageMistake(Shown(e.what()));
    } catch (const CommandStop& e) {
        std::fprintf(stderr, "vx7ctl: %s\n", e.what());
        return e.Status();
    } catch (const std::bad_alloc&) {
        // Nothing should get here; if it does, the user still gets one sentence.
        std::fprintf(stderr, "vx7ctl: There was not enough memory to finish the command.\n");
        return kExitFailed;
    } catch (const std::exception&) {
        std::fprintf(stderr, "vx7ctl: The command stopped on an unexpected error.\n");
        return kExitFailed;
    }
    return ctx.exitCode;
}
