// vx7ctl: the command-line front end on the same core as the two windows.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <new>

#include "cli_context.h"
#include "vx7/version.h"
#include "vx7/device/transport_factory.h"
#include "vx7/profiles/mouse_flows.h"

namespace vx7::cli {

CliContext::CliContext() = default;
CliContext::~CliContext() = default;

HidTransport& CliContext::Transport()
{
    if (!transport_) transport_ = CreateTransportFromEnvironment();
    return *transport_;
}

HidChannel& CliContext::Channel()
{
    if (!channel_) channel_ = std::make_unique<HidChannel>(Transport(), GetClock());
    return *channel_;
}

void CliContext::Fail(std::string_view sentence)
{
    std::fprintf(stderr, "vx7ctl: %.*s\n", static_cast<int>(sentence.size()), sentence.data());
    exitCode = kExitFailed;
}

bool CliContext::Check(SequenceResult result, std::string_view failedSentence,
                       std::string_view detail)
{
    if (result != SequenceResult::Ok && !detail.empty()) {
        Fail(AsSentence(detail));
        return false;
    }
    switch (result) {
        case SequenceResult::Ok:
            return true;
        case SequenceResult::NoMouse:
            Fail("No VX7 mouse was found.");
            return false;
        case SequenceResult::Busy:
            Fail("The mouse is busy with another program.");
            return false;
        case SequenceResult::Failed:
            break;
    }
    Fail(failedSentence);
    return false;
}

bool CliContext::Check(const FlowResult& result)
{
    switch (result.status) {
        case FlowStatus::kDone:
            return true;
        case FlowStatus::kNoMouse:
            return Check(SequenceResult::NoMouse, {});
        case FlowStatus::kFailed:
            break;
    }
    Fail(result.message);
    return false;
}

void CliContext::UsageError(std::string_view sentence)
{
    std::fprintf(stderr, "vx7ctl: %.*s\n", static_cast<int>(sentence.size()), sentence.data());
    exitCode = kExitUsage;
}

CLI::Option* AddJsonFlag(CLI::App& command)
{
    static const std::string kDescription = "Machine-readable output";
    return command.add_flag("--json", kDescription);
}

}  // namespace vx7::cli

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
        std::fprintf(stderr, "vx7ctl: %s\n", e.what());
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
