/*
 * Picks the transport at run time: VX7_HID_SIMULATOR names the emulator's socket, and unset or
 * empty selects the hidraw transport.
 */
#include "vx7/device/transport_factory.h"

#include <cstdlib>

#include "vx7/device/hidraw_transport.h"
#include "vx7/device/sim_transport.h"

namespace vx7 {

std::unique_ptr<HidTransport> CreateTransportFromEnvironment()
{
    const char* socket = std::getenv("VX7_HID_SIMULATOR");
    if (socket != nullptr && *socket != '\0') return std::make_unique<SimTransport>(socket);
    return std::make_unique<HidrawTransport>();
}

}  // namespace vx7
