// vx7ctl: the command-line front end on the same core as the two windows.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <new>

#include "cli_context.h"
#include "commands.h"
#include "vx7/version.h"

int main(int argc, char** argv)
{
    using namespace vx7::cli;
    CLI::App app{"vx7ctl - read, change and apply VX7 mouse settings, check and write firmware"};
    app.require_subcommand(1);
    app.set_help_all_flag("--help-all", "Show help for every command");
    app.set_version_flag("--version", std::string("vx7ctl ") + vx7::kPackageVersion);
    CliContext ctx;
    AddDeviceCommands(app, ctx);
    AddProfileCommands(app, ctx);
    AddFirmwareCommands(app, ctx);
    AddSettingsCommands(app, ctx);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // The parser's sentence quotes the user's words as they were typed.
        std::fprintf(stderr, "vx7ctl: %s\n", Shown(e.what()).c_str());
        std::fprintf(stderr, "Run 'vx7ctl --help' for the commands.\n");
        return kExitUsage;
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
