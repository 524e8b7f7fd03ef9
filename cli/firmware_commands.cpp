// vx7ctl firmware ...: filled in with the update core.
#include <CLI/CLI.hpp>

#include "cli_context.h"

namespace vx7::cli {

void AddFirmwareCommands(CLI::App&, CliContext&) {}

}  // namespace vx7::cli
