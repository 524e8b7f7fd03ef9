/*
 * Walks a HID report descriptor once and lists the usage page and usage of each collection opened
 * outside any other. Global items set the page, local items the usage, and a main item uses them
 * up or changes the depth. A truncated item ends the walk, and the collections found so far are
 * returned.
 */
#include "vx7/device/report_descriptor.h"

namespace vx7 {

namespace {
// Short item prefix: bits 0-1 size code (0, 1, 2, 4 bytes), 2-3 type, 4-7 tag.
constexpr std::uint8_t kLongItemPrefix = 0xFE;
constexpr std::uint8_t kTypeMain = 0;
constexpr std::uint8_t kTypeGlobal = 1;
constexpr std::uint8_t kTypeLocal = 2;
constexpr std::uint8_t kTagCollection = 0xA;
constexpr std::uint8_t kTagEndCollection = 0xC;
// Tags are unique only within a type: usage page and usage are both 0x0, collection and push both
// 0xA.
constexpr std::uint8_t kTagUsagePage = 0x0;
constexpr std::uint8_t kTagUsage = 0x0;
constexpr std::uint8_t kTagPush = 0xA;
constexpr std::uint8_t kTagPop = 0xB;
}  // namespace

std::vector<TopLevelCollection> ParseTopLevelCollections(std::span<const std::uint8_t> d)
{
    std::vector<TopLevelCollection> out;
    // Push and pop save only the page, the one global value tracked here.
    std::vector<std::uint16_t> pageStack;
    std::uint16_t usagePage = 0;
    std::uint32_t usage = 0;
    bool haveUsage = false;
    bool usageExtended = false;  // a 4-byte usage carries its own page in the high half
    int depth = 0;
    std::size_t i = 0;
    while (i < d.size()) {
        const std::uint8_t prefix = d[i];
        if (prefix == kLongItemPrefix) {
            // bDataSize, bLongItemTag, then the data.
            if (d.size() - i < 3) break;
            const std::size_t size = d[i + 1];
            if (d.size() - i - 3 < size) break;
            i += 3 + size;
            continue;
        }
        static constexpr std::size_t kSizes[4] = {0, 1, 2, 4};
        const std::size_t size = kSizes[prefix & 0x3];
        const std::uint8_t type = (prefix >> 2) & 0x3;
        const std::uint8_t tag = prefix >> 4;
        if (d.size() - i - 1 < size) break;
        std::uint32_t value = 0;
        // Little-endian: the bytes 06 00 FF are a two-byte usage page item with the value 0xFF00.
        for (std::size_t k = 0; k < size; ++k) value |= std::uint32_t{d[i + 1 + k]} << (8 * k);
        i += 1 + size;

        if (type == kTypeGlobal) {
            if (tag == kTagUsagePage)
                usagePage = static_cast<std::uint16_t>(value);
            else if (tag == kTagPush)
                pageStack.push_back(usagePage);
            else if (tag == kTagPop && !pageStack.empty()) {
                usagePage = pageStack.back();
                pageStack.pop_back();
            }
        } else if (type == kTypeLocal) {
            // The first usage before a main item names the collection; later ones are ignored.
            if (tag == kTagUsage && !haveUsage) {
                usage = value;
                usageExtended = size == 4;
                haveUsage = true;
            }
        } else if (type == kTypeMain) {
            if (tag == kTagCollection) {
                if (depth == 0) {
                    TopLevelCollection c;
                    // A four-byte usage of 0xFF000001 gives page 0xFF00 and usage 0x0001, whatever
                    // page is current.
                    c.usagePage =
                        usageExtended ? static_cast<std::uint16_t>(usage >> 16) : usagePage;
                    c.usage = static_cast<std::uint16_t>(usage & 0xFFFF);
                    out.push_back(c);
                }
                ++depth;
            } else if (tag == kTagEndCollection) {
                // A stray end leaves the depth at 0, so the next collection still counts as top
                // level.
                if (depth > 0) --depth;
            }
            // Locals apply to the next main item only.
            haveUsage = false;
            usageExtended = false;
            usage = 0;
        }
    }
    return out;
}

}  // namespace vx7
