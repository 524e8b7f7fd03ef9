#pragma once
// The platform layer under the channel: enumerate HID interfaces, open one, move feature
// reports, watch arrivals and removals. Implemented over Linux hidraw and over the emulator's
// socket.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "vx7/device/report_descriptor.h"
#include "vx7/device/transfer_error.h"

namespace vx7 {

struct HidInterfaceInfo {
    std::string path;  // what Open takes: /dev/hidrawN, or the emulator's interface path
    std::string name;  // text carrying the ids, as device events name it
                       // (".../0003:22D4:1803.0004/hidraw/hidraw2")
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t versionNumber = 0;
    std::uint16_t usagePage = 0;  // of the first top-level collection
    std::uint16_t usage = 0;
    // Every top-level collection of the interface, in order, when the transport knows more than
    // the first (a hidraw node is a whole USB interface and may hold several).
    std::vector<TopLevelCollection> collections;
    bool accessible = true;  // false when the node exists but cannot be opened
    std::string problem;     // why it cannot be opened, for the user

    // The collections above, or the first alone when that is all the transport reports.
    [[nodiscard]] std::vector<TopLevelCollection> TopLevelCollections() const;
    // True when any top-level collection has this usage page and usage; nested ones never count.
    [[nodiscard]] bool HasTopLevelCollection(std::uint16_t page, std::uint16_t use) const;
};

inline std::vector<TopLevelCollection> HidInterfaceInfo::TopLevelCollections() const
{
    if (!collections.empty()) return collections;
    return {TopLevelCollection{usagePage, usage}};
}

inline bool HidInterfaceInfo::HasTopLevelCollection(std::uint16_t page, std::uint16_t use) const
{
    const auto all = TopLevelCollections();
    return std::any_of(all.begin(), all.end(), [&](const TopLevelCollection& c) {
        return c.usagePage == page && c.usage == use;
    });
}

class HidDevice {
public:
    virtual ~HidDevice() = default;
    // report[0] is the report id.
    [[nodiscard]] virtual TransferError SetFeature(std::span<const std::uint8_t> report) = 0;
    // report[0] holds the id of the report to read; the rest is overwritten with the reply.
    [[nodiscard]] virtual TransferError GetFeature(std::span<std::uint8_t> report) = 0;
    // The system's own words for the last failed transfer ("input/output error"); empty when
    // the transport has none beyond the error class.
    [[nodiscard]] virtual std::string LastSystemError() const { return {}; }
    // This program's hold on the mouse through the open handle, for transports whose lock
    // lives on the device node: waits at most `wait`, false when another program keeps it.
    // Ends with Release or when the handle closes.
    [[nodiscard]] virtual bool Hold(std::chrono::milliseconds /*wait*/) { return true; }
    virtual void Release() {}
};

// A hold on the mouse that outlives handles; released when destroyed.
class MouseHold {
public:
    virtual ~MouseHold() = default;
};

enum class DeviceEventKind { Arrival, Removal };

struct DeviceEvent {
    DeviceEventKind kind;
    std::string name;  // same form as HidInterfaceInfo::name
};

// Delivers events on its own thread until destroyed.
class DeviceWatcher {
public:
    virtual ~DeviceWatcher() = default;
};

using DeviceEventHandler = std::function<void(const DeviceEvent&)>;

class HidTransport {
public:
    virtual ~HidTransport() = default;
    [[nodiscard]] virtual std::vector<HidInterfaceInfo> Enumerate() = 0;
    [[nodiscard]] virtual std::unique_ptr<HidDevice> Open(const HidInterfaceInfo& info,
                                                          TransferError& error) = 0;
    // The system's own words for why the last failed Open failed, with a hint where one helps
    // ("permission denied (install the udev rule, see README)"); empty when there are none.
    [[nodiscard]] virtual std::string LastOpenError() const { return {}; }
    // nullptr when watching is impossible; the handler runs on the watcher's thread.
    [[nodiscard]] virtual std::unique_ptr<DeviceWatcher> Watch(DeviceEventHandler handler) = 0;
    // True when the devices behind it are real hardware (the kernel's hidraw), not the emulator
    // or a test's stand-in: images made for the emulator must never reach them.
    [[nodiscard]] virtual bool ReachesHardware() const { return false; }
    // A hold on the mouse for a whole command sequence, across processes, that lasts while the
    // mouse restarts and its handles close (a lock file only the mouse's users can take). Waits
    // at most `wait`; nullptr with `busy` set when another program keeps it, with `problem` set
    // (a clause for the user) when the lock is there but cannot be used, nullptr alone when the
    // transport holds through its handles only.
    [[nodiscard]] virtual std::unique_ptr<MouseHold> HoldMouse(std::chrono::milliseconds /*wait*/,
                                                               bool& busy, std::string& problem)
    {
        busy = false;
        problem.clear();
        return nullptr;
    }
};

}  // namespace vx7
