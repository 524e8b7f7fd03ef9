// vx7ctl profile ..., read, apply: filled in with the profile model.
#include <CLI/CLI.hpp>

#include "cli_context.h"

namespace vx7::cli {

void AddProfileCommands(CLI::App&, CliContext&) {}

}  // namespace vx7::cli
