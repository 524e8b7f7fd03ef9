#include <CLI/CLI.hpp>

#include "cli_context.h"

namespace vx7::cli {
void AddDeviceCommands(CLI::App&, CliContext&) {}
}  // namespace vx7::cli
