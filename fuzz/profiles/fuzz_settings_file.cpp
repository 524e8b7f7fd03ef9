// The settings file parser: any text, values never longer than a setting can be.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vx7/profiles/program_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vx7;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SettingsValues values = ParseSettingsText(text, "/default/data");
    // Each value is at most 259 UTF-16 units, so at most 3 bytes a unit.
    for (const std::string* v : {&values.dataPath, &values.autoStartAP, &values.supportHost}) {
        if (v->size() > kMaxSettingUnits * 3) __builtin_trap();
    }
    if (values.supportHost.empty()) __builtin_trap();
    return 0;
}
