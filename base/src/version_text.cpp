/*
 * Formats the number in a local buffer; the longest result, "655.35" for 65535, fits its 16 bytes
 * easily.
 */
#include "vx7/base/version_text.h"

#include <cstdio>

namespace vx7 {

std::string VersionText(std::uint16_t firmwareNumber)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", firmwareNumber / 100.0);
    return text;
}

std::string LabelledVersionText(std::uint16_t firmwareNumber)
{
    return "V" + VersionText(firmwareNumber);
}

}  // namespace vx7
