#include "sim_mouse.h"

namespace vx7::sim {

SettingsBlock FactoryBlock()
{
    // Replaced by the default profile's block once the profile model lands.
    return SettingsBlock{};
}

}  // namespace vx7::sim
