#pragma once
// Which device events are the mouse's, and the ids they carry.

#include <cstdint>
#include <string_view>

namespace vx7 {

// The ids of an interface that arrived or left.
struct DeviceIds {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    // Of the interface's first top-level collection, when it was seen enumerated; else 0.
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;

    friend bool operator==(const DeviceIds&, const DeviceIds&) = default;
};

// True when a device event's name names the mouse in normal mode: "22D4" (or, failing that,
// "22d4") and "1803", each found first somewhere after the name's first character.
[[nodiscard]] bool IsMouseDevicePath(std::string_view path);

// Vendor and product id from an event's name: the sysfs form ".../0003:22D4:1803.0004/..." or
// the "vid_22d4&pid_1803" form; zero where the name carries none.
[[nodiscard]] DeviceIds ParseDeviceIds(std::string_view name);

}  // namespace vx7
