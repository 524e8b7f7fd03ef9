#pragma once
// Linux hidraw: interfaces from sysfs, feature reports through HIDIOCSFEATURE/HIDIOCGFEATURE.
// A command sequence holds the mouse twice: a lock on the open node itself, which only the
// mouse's users can take and which every program that locks the node sees, and a lock file of
// this user's own, which lasts while the mouse restarts and its node comes and goes.

#include <mutex>
#include <string>

#include "vx7/device/hid_transport.h"

namespace vx7 {

// Sticky and writable by all (Debian's /run/lock, mode 1777): every user's programs reach it.
inline constexpr const char* kHidrawLockDir = "/run/lock";

// This user's lock file of the VX7 mice in `lockDir` ("vx7-mouse-1000.lock"): a mouse changes
// its node and product id when it restarts into its boot loader, so the lock cannot be named
// after either. One per user, as anyone can lock a file they can open: a shared one would let
// any user keep the mouse from everyone.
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
    // The lock file of HidrawLockPath; one that cannot be used (another user's, a link, not a
    // file, no lock folder) is told in `problem`.
    [[nodiscard]] std::unique_ptr<MouseHold> HoldMouse(std::chrono::milliseconds wait, bool& busy,
                                                       std::string& problem) override;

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
