#include "boot_loader.h"

namespace vx7::sim {

// Filled in with the firmware update work.
void InstallBootLoader(SimMouse&) {}

}  // namespace vx7::sim
