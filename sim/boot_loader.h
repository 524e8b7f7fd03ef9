#pragma once
// The mouse's boot-loader mode: entered with command 0x3A from normal mode.

#include "sim_mouse.h"

namespace vx7::sim {

// Installs the boot-loader mode, its state and its control verbs on the mouse.
void InstallBootLoader(SimMouse& mouse);

}  // namespace vx7::sim
