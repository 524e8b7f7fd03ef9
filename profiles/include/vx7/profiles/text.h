#pragma once
// Text from files, shown on a terminal. The UTF-8/UTF-16 conversion itself is in vx7/base/utf.h.

#include <cstddef>
#include <string>
#include <string_view>

#include "vx7/base/utf.h"

namespace vx7 {

// Text from a file made safe for a terminal: control characters, DEL and bytes that are not
// UTF-8 as \xNN escapes, a backslash doubled, and anything past `maxBytes` cut off with "...".
[[nodiscard]] std::string DisplayText(std::string_view text, std::size_t maxBytes = 80);

}  // namespace vx7
