#pragma once
// The emulator's socket as a HID transport. A missing emulator looks like an unplugged mouse.

#include <mutex>
#include <optional>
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
    // A lock file beside the socket: the emulated mouse keeps its socket while it restarts.
    // Its folder may be shared, so only a file of ours or of the emulator's user is taken.
    [[nodiscard]] std::unique_ptr<MouseHold> HoldMouse(std::chrono::milliseconds wait, bool& busy,
                                                       std::string& problem) override;

    // One request, one reply; false when the emulator cannot be reached, answers nonsense or
    // does not answer within a few seconds. With `onConnection`, only on that connection.
    [[nodiscard]] bool Call(const sim::Writer& request, std::vector<std::uint8_t>& reply,
                            std::optional<std::uint64_t> onConnection = std::nullopt);
    // Counts the connections made so far; handles live as long as theirs.
    [[nodiscard]] std::uint64_t Connection();
    // Sends a control command line; the emulator's answer text in `answer`.
    [[nodiscard]] bool Control(const std::string& line, std::string& answer);

    [[nodiscard]] const std::string& SocketPath() const { return socketPath_; }

private:
    bool EnsureConnected();
    void Disconnect();

    std::string socketPath_;
    std::mutex mutex_;  // one request/reply at a time on the shared connection
    int fd_ = -1;
    std::uint64_t connection_ = 0;
};

// The lock file every program using the emulator at `socketPath` holds for a command sequence.
[[nodiscard]] std::string SimulatorLockPath(const std::string& socketPath);

// A connected, greeted socket to the emulator, or -1.
[[nodiscard]] int ConnectToSimulator(const std::string& socketPath);

}  // namespace vx7
