// Blocks read from the mouse: whatever they hold, a read, a write and a second read agree.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "vx7/profiles/settings_block.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vx7;
    SettingsBlock block{};
    std::copy_n(data, std::min(size, block.size()), block.begin());
    ProfileRecord record = StartupProfile();
    BlockToProfile(block, record);
    if (record.name != kDefaultProfileName || record.ledByte0 != 0x0F) __builtin_trap();
    ProfileRecord again = record;
    BlockToProfile(ProfileToBlock(record), again);
    if (!(again == record)) __builtin_trap();
    return 0;
}
