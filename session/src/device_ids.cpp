/*
 * Recognises the mouse by plain substring search in an event name, and separately parses the
 * vendor and product ids out of it. Parsing tries the colon-separated form first and the vid_/pid_
 * form second; ids are set as a pair or both stay zero.
 */
#include "vx7/session/device_ids.h"

#include <cctype>
#include <optional>
#include <string>

namespace vx7 {

namespace {

std::optional<std::uint16_t> Hex4(std::string_view text, std::size_t at)
{
    if (at + 4 > text.size()) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!std::isxdigit(c)) return std::nullopt;
        // Builds the value digit by digit: "22d4" gives 0x22D4, with 'd' counting as 13.
        value = value * 16 +
                static_cast<unsigned>(std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    return static_cast<std::uint16_t>(value);
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool IsMouseDevicePath(std::string_view path)
{
    // Found at index 0 does not count: the id has to follow something.
    const auto foundAfterFirst = [path](std::string_view id) {
        const std::size_t at = path.find(id);
        return at != std::string_view::npos && at > 0;
    };
    // The id has a single letter, so these two spellings cover both cases.
    const bool vendor = foundAfterFirst("22D4") || foundAfterFirst("22d4");
    return vendor && foundAfterFirst("1803");
}

DeviceIds ParseDeviceIds(std::string_view name)
{
    DeviceIds ids;
    // The sysfs form: "BBBB:VVVV:PPPP.NNNN" as the last such group of the name.
    for (std::size_t at = name.size(); at-- > 0;) {
        // The colon before the vendor id needs five characters ahead of it and nine after; the
        // length test must precede the read at + 5.
        if (at < 5 || name[at] != ':' || at + 10 > name.size() || name[at + 5] != ':') continue;
        const auto vendor = Hex4(name, at + 1);
        const auto product = Hex4(name, at + 6);
        if (vendor && product) {
            ids.vendorId = *vendor;
            ids.productId = *product;
            return ids;
        }
    }
    // Lowercasing makes the tags match in either case; the first of each is used, in any order.
    const std::string lower = Lower(name);
    const std::size_t vid = lower.find("vid_");
    const std::size_t pid = lower.find("pid_");
    if (vid != std::string::npos && pid != std::string::npos) {
        const auto vendor = Hex4(lower, vid + 4);
        const auto product = Hex4(lower, pid + 4);
        if (vendor && product) {
            ids.vendorId = *vendor;
            ids.productId = *product;
        }
    }
    return ids;
}

}  // namespace vx7
