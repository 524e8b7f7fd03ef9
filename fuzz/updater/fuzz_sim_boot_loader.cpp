// Reports a host sends to the emulated mouse in boot-loader mode: the first bytes pick a report
// length, the rest is the report. The flash and the restarts must hold up to any of them.
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "boot_loader.h"
#include "sim_mouse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static vx7::sim::SimMouse* mouse = [] {
        auto* m = new vx7::sim::SimMouse;
        vx7::sim::InstallBootLoader(*m);
        return m;
    }();
    mouse->RunDue(std::chrono::steady_clock::now());
    if (mouse->CurrentMode() != vx7::sim::Mode::BootLoader || !mouse->Plugged())
        (void)mouse->Control("bootloader");
    std::uint32_t handle = 0;
    for (const auto& i : mouse->Interfaces())
        if (i.usagePage == 0xFF01) (void)mouse->Open(i.path, handle);
    // Short inputs fill a whole boot-loader report so commands with block data are reached.
    std::vector<std::uint8_t> report(size > 0 && (data[0] & 1) ? size : 1041, 0);
    for (std::size_t i = 0; i < size && i < report.size(); ++i) report[i] = data[i];
    if (!report.empty() && (size == 0 || !(data[0] & 2))) report[0] = 0xA0;
    (void)mouse->SetFeature(handle, report);
    std::vector<std::uint8_t> reply(1041, 0);
    reply[0] = 0xA0;
    (void)mouse->GetFeature(handle, reply);
    mouse->Close(handle);
    return 0;
}
