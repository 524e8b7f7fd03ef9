// Report descriptors come from whatever device is plugged in.
#include <cstddef>
#include <cstdint>

#include "vx7/device/report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)vx7::ParseTopLevelCollections(std::span(data, size));
    return 0;
}
