#pragma once
// Each group of commands registers its subcommands on the app. The options of a command live
// in a struct of its own that the command's callback owns; the callbacks set ctx.exitCode
// through Fail.

namespace CLI {
class App;
}  // namespace CLI

namespace vx7::cli {

class CliContext;

void AddDeviceCommands(CLI::App& app, CliContext& ctx);
void AddProfileCommands(CLI::App& app, CliContext& ctx);
void AddFirmwareCommands(CLI::App& app, CliContext& ctx);
void AddSettingsCommands(CLI::App& app, CliContext& ctx);

}  // namespace vx7::cli
