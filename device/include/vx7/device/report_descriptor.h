#pragma once
// Top-level collections of a HID report descriptor: what a device node stands for.

#include <cstdint>
#include <span>
#include <vector>

namespace vx7 {

struct TopLevelCollection {
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
};

// Every top-level (application) collection in order. Long items are skipped; a truncated
// item ends the parse; nothing is read past the end of the data.
[[nodiscard]] std::vector<TopLevelCollection> ParseTopLevelCollections(
    std::span<const std::uint8_t> descriptor);

}  // namespace vx7
