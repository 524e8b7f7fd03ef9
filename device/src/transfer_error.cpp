/*
 * Turns transfer errors into clauses for messages and into short names that can be read back.
 */
#include "vx7/device/transfer_error.h"

#include <array>

namespace vx7 {

namespace {
// The order must follow the enum's values: TransferErrorName indexes by value and
// TransferErrorFromName turns the index back into one.
constexpr std::array<std::string_view, kTransferErrorCount> kNames = {
    "none",          "not-ready",         "crc",
    "write-fault",   "invalid-parameter", "function-failed",
    "access-denied", "not-connected",     "invalid-handle",
    "general",
};
}

// Without a default case, compilers can warn about an enumerator left out. GeneralFailure and
// values outside the enum share the last return.
std::string_view TransferErrorText(TransferError e)
{
    switch (e) {
        case TransferError::None:
            return "no error";
        case TransferError::NotReady:
            return "the mouse was not ready";
        case TransferError::Crc:
            return "the mouse reported a CRC error";
        case TransferError::WriteFault:
            return "the mouse did not take the transfer";
        case TransferError::InvalidParameter:
            return "the mouse refused the request as malformed";
        case TransferError::FunctionFailed:
            return "the request failed in the mouse";
        case TransferError::AccessDenied:
            return "permission denied";
        case TransferError::NotConnected:
            return "the mouse is not connected";
        case TransferError::InvalidHandle:
            return "the mouse is not open";
        case TransferError::GeneralFailure:
            break;
    }
    return "the transfer failed";
}

// For 3 of 8 bytes: "the mouse's reply was cut short: 3 of its 8 bytes".
std::string ShortReplyText(std::size_t got, std::size_t wanted)
{
    return "the mouse's reply was cut short: " + std::to_string(got) + " of its " +
           std::to_string(wanted) + " bytes";
}

std::string_view TransferErrorName(TransferError e)
{
    auto i = static_cast<std::size_t>(e);
    return i < kNames.size() ? kNames[i] : "general";
}

// The match is exact, so "crc" is found and "CRC" is not. An unknown name gives nullopt, not the
// general failure.
std::optional<TransferError> TransferErrorFromName(std::string_view name)
{
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<TransferError>(i);
    return std::nullopt;
}

}  // namespace vx7
