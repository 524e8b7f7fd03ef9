#pragma once
// The emulator's socket as a HID transport. A missing emulator looks like an unplugged mouse.

#include <mutex>
#include <string>

#include "vx7/device/hid_transport.h"
#include "vx7/device/sim_protocol.h"

namespace vx7 {

class SimTransport final : public HidTransport {
public:
    explicit SimTransport(std::string socketPath);
    ~SimTransport() override;

    [[nodiscard]] std::vector<HidInterfaceInfo> Enumerate() override;
    [[nodiscard]] std::unique_ptr<HidDevice> Open(const HidInterfaceInfo& info,
                                                  TransferError& error) override;
    [[nodiscard]] std::unique_ptr<DeviceWatcher> Watch(DeviceEventHandler handler) override;

    // One request, one reply; false when the emulator cannot be reached or answers nonsense.
    [[nodiscard]] bool Call(const sim::Writer& request, std::vector<std::uint8_t>& reply);
    // Sends a control command line; the emulator's answer text in `answer`.
    [[nodiscard]] bool Control(const std::string& line, std::string& answer);

    [[nodiscard]] const std::string& SocketPath() const { return socketPath_; }

private:
    bool EnsureConnected();
    void Disconnect();

    std::string socketPath_;
    std::mutex mutex_;  // one request/reply at a time on the shared connection
    int fd_ = -1;
};

// A connected, greeted socket to the emulator, or -1.
[[nodiscard]] int ConnectToSimulator(const std::string& socketPath);

}  // namespace vx7
