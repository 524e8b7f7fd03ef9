// Reports a host sends to the emulated mouse, including nonsense lengths and ids.
#include <cstddef>
#include <cstdint>

#include "sim_mouse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static vx7::sim::SimMouse mouse;
    std::uint32_t handle = 0;
    for (const auto& i : mouse.Interfaces())
        if (i.usagePage == 0xFF01) (void)mouse.Open(i.path, handle);
    std::vector<std::uint8_t> report(data, data + size);
    (void)mouse.SetFeature(handle, report);
    std::vector<std::uint8_t> reply(size == 0 ? 64 : (data[0] & 1 ? 1041 : 64), 0);
    if (size > 1) reply[0] = data[1];
    (void)mouse.GetFeature(handle, reply);
    mouse.Close(handle);
    return 0;
}
