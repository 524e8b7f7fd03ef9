#include "sim_mouse.h"
#include "vx7/profiles/settings_block.h"

namespace vx7::sim {

// A new mouse carries what the default profile gives.
SettingsBlock FactoryBlock()
{
    return DefaultSettingsBlock();
}

}  // namespace vx7::sim
