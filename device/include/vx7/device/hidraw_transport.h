#pragma once
// Linux hidraw: interfaces from sysfs, feature reports through HIDIOCSFEATURE/HIDIOCGFEATURE.
// A command sequence holds the mouse twice: a lock file that all our programs take, which lasts
// while the mouse restarts and its node comes and goes, and a lock on the open node itself,
// which other tools that lock the node see.

#include <mutex>
#include <string>

#include "vx7/device/hid_transport.h"

namespace vx7 {

// Sticky and writable by all (Debian's /run/lock, mode 1777): every user's programs reach it.
inline constexpr const char* kHidrawLockDir = "/run/lock";

// The one lock file of the VX7 mice in `lockDir`: a mouse changes its node and product id when
// it restarts into its boot loader, so the lock cannot be named after either.
[[nodiscard]] std::string HidrawLockPath(const std::string& lockDir = kHidrawLockDir);

class HidrawTransport final : public HidTransport {
public:
    // Tests pass a fake sysfs tree, device folder and lock folder.
    explicit HidrawTransport(std::string sysRoot = "/sys", std::string devRoot = "/dev",
                             std::string lockDir = kHidrawLockDir);

    [[nodiscard]] std::vector<HidInterfaceInfo> Enumerate() override;
    [[nodiscard]] std::unique_ptr<HidDevice> Open(const HidInterfaceInfo& info,
                                                  TransferError& error) override;
    [[nodiscard]] std::string LastOpenError() const override;
    [[nodiscard]] std::unique_ptr<DeviceWatcher> Watch(DeviceEventHandler handler) override;
    [[nodiscard]] bool ReachesHardware() const override { return true; }
    // The lock file of HidrawLockPath. Without a usable lock folder, nullptr and not busy: the
    // node's own lock is then all there is.
    [[nodiscard]] std::unique_ptr<MouseHold> HoldMouse(std::chrono::milliseconds wait,
                                                       bool& busy) override;

private:
    std::string sysRoot_;
    std::string devRoot_;
    std::string lockDir_;
    mutable std::mutex openErrorLock_;
    std::string openError_;
};

// errno of a failed open or ioctl as a transfer error class.
[[nodiscard]] TransferError TransferErrorFromErrno(int err);
// The system's text for errno, to stand inside a sentence ("permission denied"), with the fix
// where we know it (no permission: the udev rule).
[[nodiscard]] std::string SystemErrorText(int err);

}  // namespace vx7
