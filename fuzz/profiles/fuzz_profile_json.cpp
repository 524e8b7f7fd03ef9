// JSON import: refused input changes nothing; accepted input exports and imports the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vx7/profiles/profile_file.h"
#include "vx7/profiles/profile_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vx7;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ProfileRecord before = StartupProfile();
    ProfileRecord record = before;
    std::string error;
    if (!ProfileFromJson(text, record, error)) {
        // Starting from a filled record makes a field changed before the refusal show up as a
        // difference.
        if (!(record == before) || error.empty()) __builtin_trap();
        return 0;
    }
    std::string json;
    if (!ProfileToJson(record, NameText::Exact, json, error)) __builtin_trap();
    ProfileRecord back;
    // The second import starts from a default record, not the startup profile, so a field missing
    // from the export is not hidden by a starting value both imports share.
    if (!ProfileFromJson(json, back, error) || ProfileToBytes(back) != ProfileToBytes(record)) {
        __builtin_trap();
    }
    return 0;
}
