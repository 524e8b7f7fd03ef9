#pragma once
// Why a feature-report transfer failed. The first five classes are the transient ones that a
// transfer retries; the rest fail it at once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx7 {

enum class TransferError : std::uint8_t {
    None = 0,
    NotReady,          // device not ready yet
    Crc,               // data error on the wire
    WriteFault,        // the device did not take the transfer
    InvalidParameter,  // the device or its driver refused the request as malformed
    FunctionFailed,    // the request failed in the device or its driver
    AccessDenied,      // no permission to the device node
    NotConnected,      // the device is gone
    InvalidHandle,     // no open handle
    GeneralFailure,    // anything else
};

[[nodiscard]] constexpr bool IsRetried(TransferError e)
{
    switch (e) {
        case TransferError::NotReady:
        case TransferError::Crc:
        case TransferError::WriteFault:
        case TransferError::InvalidParameter:
        case TransferError::FunctionFailed:
            return true;
        default:
            return false;
    }
}

// Short lowercase names ("crc", "not-connected"), used on the emulator's control channel
// and in traces.
[[nodiscard]] std::string_view TransferErrorName(TransferError e);
[[nodiscard]] std::optional<TransferError> TransferErrorFromName(std::string_view name);
// What the class means, to stand inside a sentence: "the mouse reported a CRC error". Used
// where the transport has no words of the system's own.
[[nodiscard]] std::string_view TransferErrorText(TransferError e);

// A reply shorter than the report it answers is a failed read, never a report ending in zeros.
// Classed as a data error (retried); this is the text that says what happened.
inline constexpr TransferError kShortReplyError = TransferError::Crc;
[[nodiscard]] std::string ShortReplyText(std::size_t got, std::size_t wanted);

// One past the last enumerator, for loops in tests and parsers.
inline constexpr int kTransferErrorCount = static_cast<int>(TransferError::GeneralFailure) + 1;

}  // namespace vx7
