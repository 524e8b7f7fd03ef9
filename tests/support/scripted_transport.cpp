/*
 * Plays back scripted outcomes for feature reports. A device opened here takes one outcome from
 * the front of the transport's queue for each transfer and records the bytes it was handed.
 * Queues, records and the handle count live in the transport, so they carry over from one open
 * device to the next and can be read after a device is gone. The transport must outlive its
 * devices, which keep a reference to it.
 */
#include "scripted_transport.h"

#include <algorithm>

namespace vx7::test {

namespace {

class ScriptedDevice final : public HidDevice {
public:
    explicit ScriptedDevice(ScriptedTransport& t) : t_(t) { ++t_.openHandles; }
    ~ScriptedDevice() override { --t_.openHandles; }

    TransferError SetFeature(std::span<const std::uint8_t> report) override
    {
        t_.sent.emplace_back(report.begin(), report.end());
        if (t_.sets.empty()) return TransferError::None;
        Outcome o = t_.sets.front();
        t_.sets.pop_front();
        return o.error;
    }

    TransferError GetFeature(std::span<std::uint8_t> report) override
    {
        // The request is copied first, because the reply overwrites the same buffer below.
        t_.getRequests.emplace_back(report.begin(), report.end());
        Outcome o;
        if (!t_.gets.empty()) {
            o = t_.gets.front();
            t_.gets.pop_front();
        }
        if (o.error != TransferError::None) {
            // A failed read may leave garbage; the channel must restore the request.
            std::fill(report.begin(), report.end(), std::uint8_t{0xEE});
            return o.error;
        }
        if (report.size() > 1) report[1] = o.status;
        // Stops at the shorter of data and report: a 4-byte report takes at most two data bytes,
        // and bytes not covered keep the request.
        for (std::size_t i = 0; i < o.data.size() && i + 2 < report.size(); ++i)
            report[i + 2] = o.data[i];
        return TransferError::None;
    }

private:
    ScriptedTransport& t_;
};

}  // namespace

void ScriptedTransport::AddMouse(std::uint16_t productId, std::uint16_t version, bool vendorFirst)
{
    struct Kind {
        std::uint16_t page, usage;
        const char* node;
    };
    std::vector<Kind> kinds = {
        {0x0001, 0x0002, "hidraw0"}, {0x0001, 0x0006, "hidraw1"}, {0xFF01, 0x0002, "hidraw2"}};
    // Moves the last entry to the front: hidraw2, hidraw0, hidraw1.
    if (vendorFirst) std::rotate(kinds.begin(), kinds.end() - 1, kinds.end());
    for (const auto& k : kinds) {
        HidInterfaceInfo i;
        i.path = std::string("/dev/") + k.node;
        i.name = std::string("/devices/x/0003:22D4:1803.0001/hidraw/") + k.node;
        i.vendorId = 0x22D4;
        i.productId = productId;
        i.versionNumber = version;
        i.usagePage = k.page;
        i.usage = k.usage;
        interfaces.push_back(i);
    }
}

std::unique_ptr<HidDevice> ScriptedTransport::Open(const HidInterfaceInfo& info,
                                                   TransferError& error)
{
    // Recorded before the error check, so a refused open is listed too.
    opened.push_back(info.path);
    error = openError;
    if (openError != TransferError::None) return nullptr;
    return std::make_unique<ScriptedDevice>(*this);
}

}  // namespace vx7::test
