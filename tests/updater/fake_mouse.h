#pragma once
// An in-memory mouse for the update's rules: it changes mode on 0x3A and 0x09 like the real one,
// answers the boot-loader commands from its own flash, and lets a test fail, delay or tamper
// with any step. Everything that happens - enumerations, opens, requests and the clock's
// sleeps - lands in one trace, so a test can check the procedure attempt by attempt.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "vx7/base/clock.h"
#include "vx7/device/hid_transport.h"
#include "vx7/updater/boot_loader_commands.h"

namespace vx7::updater::test {

class Trace {
public:
    void Add(std::string line)
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    [[nodiscard]] std::vector<std::string> Lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    void Clear()
    {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }
    // Only the lines that start with `prefix`.
    [[nodiscard]] std::vector<std::string> Only(const std::string& prefix) const;
    // The sleeps in milliseconds, in order.
    [[nodiscard]] std::vector<long> Sleeps() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Writes "sleep N" into the trace; never blocks.
class TraceClock final : public Clock {
public:
    explicit TraceClock(Trace& trace) : trace_(trace) {}
    void Sleep(Milliseconds duration) override
    {
        trace_.Add("sleep " + std::to_string(duration.count()));
        fake_.Sleep(duration);
    }
    [[nodiscard]] std::uint32_t TickCount() override { return fake_.TickCount(); }

private:
    Trace& trace_;
    FakeClock fake_;
};

class FakeMouse final : public HidTransport {
public:
    explicit FakeMouse(Trace& trace) : trace_(trace) {}

    // Current identity: the product id it enumerates with (0: not plugged in).
    std::uint16_t productId = kProductIdNormal;
    std::uint16_t versionNumber = 0x0109;
    // After a restart (0x3A, 0x09) the next this many enumerations find nothing.
    int restartAbsence = 0;
    // After 0x09 the mouse does not come back.
    bool neverBack = false;
    // The version number the mouse reports after 0x09.
    std::uint16_t newVersionNumber = 0x0110;
    // The product id the information block names.
    std::uint16_t infoProductId = bootloaderProductId;

    // Per request, by command byte and its count (from 0) so far: a set error, a get error, or
    // the status byte of the reply (nullopt: the fake's own).
    std::function<TransferError(std::uint8_t command, int nth)> setError;
    std::function<TransferError(std::uint8_t command, int nth)> getError;
    std::function<std::optional<std::uint8_t>(std::uint8_t command, int nth)> status;
    // Changes a reply before it is read.
    std::function<void(std::uint8_t command, std::vector<std::uint8_t>& reply, int nth)> tamper;

    std::map<int, ImageBlock> flash;
    std::vector<std::vector<std::uint8_t>> sent;  // every request, in order

    // The next `enumerations` enumerations find nothing.
    void StayAway(int enumerations);
    // Enumerations so far.
    [[nodiscard]] int Enumerations() const { return enumerations_; }
    // The requests with this command byte.
    [[nodiscard]] std::vector<std::vector<std::uint8_t>> Sent(std::uint8_t command) const;

    std::vector<HidInterfaceInfo> Enumerate() override;
    std::unique_ptr<HidDevice> Open(const HidInterfaceInfo& info, TransferError& error) override;
    std::unique_ptr<DeviceWatcher> Watch(DeviceEventHandler) override { return nullptr; }
    // Plays a real mouse behind the kernel's hidraw when set.
    bool reachesHardware = false;
    [[nodiscard]] bool ReachesHardware() const override { return reachesHardware; }

    // Called by the fake's device.
    TransferError Set(std::span<const std::uint8_t> report);
    TransferError Get(std::span<std::uint8_t> report);

private:
    void Answer(std::span<const std::uint8_t> report);
    void Restart(std::uint16_t intoProduct);

    Trace& trace_;
    std::recursive_mutex mutex_;
    int enumerations_ = 0;
    int absentLeft_ = 0;
    std::map<std::uint8_t, int> setCounts_;
    std::map<std::uint8_t, int> getCounts_;
    std::uint8_t lastCommand_ = 0;
    std::vector<std::uint8_t> reply_;
};

// A payload of `blocks` blocks with a pattern that differs in every block.
[[nodiscard]] std::vector<std::uint8_t> PatternPayload(std::size_t size, std::uint8_t seed = 1);
// An image loaded from that payload, ready for the procedure.
void FillImage(FirmwareImage& image, std::span<const std::uint8_t> payload);

}  // namespace vx7::updater::test
