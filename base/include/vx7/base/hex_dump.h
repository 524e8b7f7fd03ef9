#pragma once
// Bytes as text for people: traces, block dumps of vx7ctl and the emulator.

#include <cstdint>
#include <span>
#include <string>

namespace vx7 {

// Two lowercase digits a byte, one space between: "a1 03 00".
[[nodiscard]] std::string HexBytes(std::span<const std::uint8_t> bytes);
// HexBytes of 16 bytes a line, every line ended by '\n' (the last one may be shorter).
[[nodiscard]] std::string HexDump(std::span<const std::uint8_t> bytes);

}  // namespace vx7
