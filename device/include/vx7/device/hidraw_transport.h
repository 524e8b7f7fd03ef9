#pragma once
// Linux hidraw: interfaces from sysfs, feature reports through HIDIOCSFEATURE/HIDIOCGFEATURE.

#include <mutex>
#include <string>

#include "vx7/device/hid_transport.h"

namespace vx7 {

class HidrawTransport final : public HidTransport {
public:
    // Tests pass a fake sysfs tree and device folder.
    explicit HidrawTransport(std::string sysRoot = "/sys", std::string devRoot = "/dev");

    [[nodiscard]] std::vector<HidInterfaceInfo> Enumerate() override;
    [[nodiscard]] std::unique_ptr<HidDevice> Open(const HidInterfaceInfo& info,
                                                  TransferError& error) override;
    [[nodiscard]] std::string LastOpenError() const override;
    [[nodiscard]] std::unique_ptr<DeviceWatcher> Watch(DeviceEventHandler handler) override;
    [[nodiscard]] bool ReachesHardware() const override { return true; }

private:
    std::string sysRoot_;
    std::string devRoot_;
    mutable std::mutex openErrorLock_;
    std::string openError_;
};

// errno of a failed open or ioctl as a transfer error class.
[[nodiscard]] TransferError TransferErrorFromErrno(int err);
// The system's text for errno, to stand inside a sentence ("permission denied"), with the fix
// where we know it (no permission: the udev rule).
[[nodiscard]] std::string SystemErrorText(int err);

}  // namespace vx7
