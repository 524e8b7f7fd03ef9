#include "vx7/device/transport_factory.h"

namespace vx7 {
std::unique_ptr<HidTransport> CreateTransportFromEnvironment() { return nullptr; }
}  // namespace vx7
