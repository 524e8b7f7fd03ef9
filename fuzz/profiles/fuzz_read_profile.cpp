// The profile file reader: never past the end, all or nothing, and stable once read.
#include <cstddef>
#include <cstdint>
#include <span>

#include "vx7/profiles/profile_file.h"
#include "vx7/profiles/settings_block.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vx7;
    const ProfileRecord before = StartupProfile();
    ProfileRecord record = before;
    ByteStream stream(std::span(data, size));
    if (TakeProfile(stream, record) != 1) {
        if (!(record == before)) __builtin_trap();  // a refused file changes nothing
        return 0;
    }
    // What was read writes out and reads back to the same record.
    ByteStream again(ProfileToBytes(record));
    ProfileRecord back;
    if (TakeProfile(again, back) != 1 || !(back == record)) __builtin_trap();
    BlockToProfile(ProfileToBlock(record), back);
    return 0;
}
