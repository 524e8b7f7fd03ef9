#pragma once
// The emulated mouse as a kernel HID device: each HID interface the mouse enumerates becomes a
// device of the kernel's uhid driver, so programs meet it through /dev/hidrawN, sysfs and udev
// exactly as they meet a real VX7.
//
// What the kernel sees:
//   - 22D4:1803 in normal mode; the restart into the boot loader removes it and creates a new
//     device 22D4:1802 (vendor collection only), and the finish brings 1803 back. `unplug` and
//     `plug` on the control socket destroy and create the devices.
//   - The version number the mouse reports (uhid's version), repeated in the device's unique-id
//     text "vx7-sim/NNNN" because Linux shows a device's version only through a USB parent.
//   - Busy is the status byte of the reply, as on the socket. A reply is never delayed: the
//     kernel gives up on an unanswered request after 5 s.
//   - Faults: uhid can only refuse a report, which the caller sees as EIO, or remove the device
//     (ENODEV). Every error class the emulator chooses (`fail K CLASS`) arrives as EIO; tests of
//     the other classes belong on the socket, where each class exists.
//   - By default only the vendor collection is created, so no pointer or keyboard appears on
//     the desktop; with all interfaces, the pointer and the keyboard too (they send no input).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim_mouse.h"
#include "sim_server.h"
#include "vx7/device/hid_transport.h"

namespace vx7::sim {

enum class UhidInterfaces { VendorOnly, All };

// The report descriptor of the interface with this top-level usage.
[[nodiscard]] std::vector<std::uint8_t> InterfaceReportDescriptor(std::uint16_t usagePage,
                                                                  std::uint16_t usage);

// The unique-id text that carries the version number ("vx7-sim/0109").
[[nodiscard]] std::string UhidUniqueId(std::uint16_t versionNumber);

// Why the mouse cannot be presented through `uhidPath`, as one sentence; empty when it can.
// `hidraw` lists the HID devices present: a VX7 already there (a real one, or another
// emulator) stops the start.
[[nodiscard]] std::string UhidRefusal(const std::string& uhidPath, HidTransport& hidraw);

class UhidFront final : public ServerFront {
public:
    UhidFront(SimMouse& mouse, std::string uhidPath, UhidInterfaces which);
    ~UhidFront() override;
    UhidFront(const UhidFront&) = delete;
    UhidFront& operator=(const UhidFront&) = delete;

    // Creates the devices for the mouse as it is now; the reason as one sentence on failure.
    [[nodiscard]] std::string Start();

    [[nodiscard]] std::vector<int> Fds() const override;
    void Readable(int fd) override;
    void Sync() override;

private:
    struct Device {
        int fd = -1;
        std::uint32_t handle = 0;  // the mouse's handle for this interface
        std::string name;
    };

    [[nodiscard]] std::vector<HidInterfaceInfo> Wanted() const;
    [[nodiscard]] std::string Create(const HidInterfaceInfo& info, int index);
    void DestroyAll();

    SimMouse& mouse_;
    std::string uhidPath_;
    UhidInterfaces which_;
    std::vector<Device> devices_;
    std::vector<std::string> present_;  // names of the interfaces the devices stand for
    bool reported_ = false;             // a failure to create is said once, not every turn
    std::optional<std::chrono::steady_clock::time_point> changeSeen_;
};

}  // namespace vx7::sim
