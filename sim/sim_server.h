#pragma once
// The emulator's socket server: one thread, one poll loop, any number of clients.

#include <string>
#include <vector>

#include "sim_mouse.h"

namespace vx7::sim {

// Another way to present the same mouse, served by the same loop (the kernel's uhid device):
// its descriptors are polled with the socket's clients, and after every turn of the loop it
// catches up with what the mouse did (plugged, unplugged, restarted).
class ServerFront {
public:
    virtual ~ServerFront() = default;
    [[nodiscard]] virtual std::vector<int> Fds() const = 0;
    virtual void Readable(int fd) = 0;
    virtual void Sync() = 0;
};

// Serves `mouse` on a Unix socket at `socketPath` until SIGINT or SIGTERM; removes the socket
// on the way out. Returns the process exit status; prints one sentence on failure.
int RunServer(SimMouse& mouse, const std::string& socketPath, ServerFront* front = nullptr);

}  // namespace vx7::sim
