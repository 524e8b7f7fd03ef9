#pragma once
// VX7_DEBUG=1 traces every feature report to stderr: the first thing needed when a mouse
// misbehaves.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vx7/device/transfer_error.h"

namespace vx7 {

[[nodiscard]] bool TraceEnabled();
// "vx7: set 64 bytes: a1 03 (+62 zero) -> ok": direction, length, the bytes up to the last
// non-zero one, how many zero bytes follow, and the result ("ok" or the error class's name).
void TraceReport(std::string_view direction, std::span<const std::uint8_t> report,
                 TransferError result);

}  // namespace vx7
