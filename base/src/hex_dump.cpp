/*
 * Builds hex text; HexDump passes slices to HexBytes, and empty input gives an empty string.
 */
#include "vx7/base/hex_dump.h"

#include <algorithm>

namespace vx7 {

std::string HexBytes(std::span<const std::uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) out += ' ';
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0xF];
    }
    return out;
}

std::string HexDump(std::span<const std::uint8_t> bytes)
{
    constexpr std::size_t kLine = 16;
    std::string out;
    // Exact: a full line has 32 digits, 15 spaces and a newline, 48 for 16 bytes.
    out.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); i += kLine) {
        // 20 bytes give slices of 16 and 4.
        out += HexBytes(bytes.subspan(i, std::min(kLine, bytes.size() - i)));
        out += '\n';
    }
    return out;
}

}  // namespace vx7
