#include "vx7/device/transfer_error.h"

#include <array>

namespace vx7 {

namespace {
constexpr std::array<std::string_view, kTransferErrorCount> kNames = {
    "none",          "not-ready",     "crc",           "write-fault",    "invalid-parameter",
    "function-failed", "access-denied", "not-connected", "invalid-handle", "general",
};
}

std::string_view TransferErrorName(TransferError e)
{
    auto i = static_cast<std::size_t>(e);
    return i < kNames.size() ? kNames[i] : "general";
}

std::optional<TransferError> TransferErrorFromName(std::string_view name)
{
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<TransferError>(i);
    return std::nullopt;
}

}  // namespace vx7
