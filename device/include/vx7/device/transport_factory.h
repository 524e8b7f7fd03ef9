#pragma once

#include <memory>

#include "vx7/device/hid_transport.h"

namespace vx7 {

// The emulator's transport when VX7_HID_SIMULATOR names its socket, else Linux hidraw.
[[nodiscard]] std::unique_ptr<HidTransport> CreateTransportFromEnvironment();

}  // namespace vx7
