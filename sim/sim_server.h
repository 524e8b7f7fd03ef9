#pragma once
// The emulator's socket server: one thread, one poll loop, any number of clients.

#include <string>

#include "sim_mouse.h"

namespace vx7::sim {

// Serves `mouse` on a Unix socket at `socketPath` until SIGINT or SIGTERM; removes the socket
// on the way out. Returns the process exit status; prints one sentence on failure.
int RunServer(SimMouse& mouse, const std::string& socketPath);

}  // namespace vx7::sim
