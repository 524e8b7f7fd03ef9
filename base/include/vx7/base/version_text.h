#pragma once
// The mouse's firmware version as the windows and vx7ctl show it.

#include <cstdint>
#include <string>

namespace vx7 {

// Shown instead of a version while no mouse has been read.
inline constexpr const char* kNoVersionText = "-.--";

// "%.2f" of the decimal firmware number divided by 100: 109 gives "1.09".
[[nodiscard]] std::string VersionText(std::uint16_t firmwareNumber);
// The same with a leading "V" ("V%.2f"): 109 gives "V1.09".
[[nodiscard]] std::string LabelledVersionText(std::uint16_t firmwareNumber);

}  // namespace vx7
