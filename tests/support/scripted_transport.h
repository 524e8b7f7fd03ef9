#pragma once
// An in-memory HidTransport for rules that need exact control of every transfer: each set
// and get takes the next scripted outcome, and every report sent is recorded.

#include <deque>
#include <memory>
#include <vector>

#include "vx7/device/hid_transport.h"

namespace vx7::test {

struct Outcome {
    Outcome() = default;
    Outcome(TransferError e, std::uint8_t s = 1, std::vector<std::uint8_t> d = {})
        : error(e), status(s), data(std::move(d))
    {}
    TransferError error = TransferError::None;
    std::uint8_t status = 1;         // reply byte 1 on a successful get
    std::vector<std::uint8_t> data;  // reply bytes from byte 2 on, when given
};

class ScriptedTransport final : public HidTransport {
public:
    std::vector<HidInterfaceInfo> interfaces;
    std::deque<Outcome> sets;  // empty: success
    std::deque<Outcome> gets;  // empty: success, status 1
    std::vector<std::vector<std::uint8_t>> sent;
    std::vector<std::vector<std::uint8_t>> getRequests;
    std::vector<std::string> opened;
    int openHandles = 0;
    TransferError openError = TransferError::None;

    // The mouse's three collections in the given order of usage pages.
    void AddMouse(std::uint16_t productId, std::uint16_t version, bool vendorFirst = false);

    std::vector<HidInterfaceInfo> Enumerate() override { return interfaces; }
    std::unique_ptr<HidDevice> Open(const HidInterfaceInfo& info, TransferError& error) override;
    std::unique_ptr<DeviceWatcher> Watch(DeviceEventHandler) override { return nullptr; }
};

}  // namespace vx7::test
