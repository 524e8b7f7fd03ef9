/*
 * Writes a report's bytes and the transfer's result to stderr as one line, when the environment
 * asks for it.
 */
#include "vx7/device/trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vx7/base/hex_dump.h"

namespace vx7 {

bool TraceEnabled()
{
    // Read once, at the first call, so later changes to the variable have no effect. Unset, empty
    // and "0" mean off.
    static const bool enabled = [] {
        const char* v = std::getenv("VX7_DEBUG");
        return v != nullptr && std::strcmp(v, "0") != 0 && *v != '\0';
    }();
    return enabled;
}

void TraceReport(std::string_view direction, std::span<const std::uint8_t> report,
                 TransferError result)
{
    if (!TraceEnabled()) return;
    // Trailing zeros are counted, not printed: 8 bytes ending in 5 zeros show 3, then "(+5 zero)".
    std::size_t used = report.size();
    while (used > 0 && report[used - 1] == 0) --used;
    std::string line = "vx7: ";
    line += direction;
    line += ' ';
    line += std::to_string(report.size());
    line += " bytes: ";
    line += HexBytes(report.first(used));
    if (used < report.size()) line += " (+" + std::to_string(report.size() - used) + " zero)";
    line += " -> ";
    line += result == TransferError::None ? std::string_view("ok") : TransferErrorName(result);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace vx7
