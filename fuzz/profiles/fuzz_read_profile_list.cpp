// The profile list reader: never past the end, and any path it reads comes back exactly.
#include <cstddef>
#include <cstdint>
#include <span>

#include "vx7/profiles/profile_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vx7;
    ProfileList list{9, 9, "unchanged"};
    ByteStream stream(std::span(data, size));
    if (TakeProfileList(stream, list) != 1) {
        if (!(list == ProfileList{9, 9, "unchanged"})) __builtin_trap();
        return 0;
    }
    ByteStream written;
    AppendProfileList(list, written);
    ByteStream again(written.Data());
    ProfileList back;
    if (TakeProfileList(again, back) != 1 || !(back == list)) __builtin_trap();
    (void)ProfileFileName(std::u16string(list.filePath.begin(), list.filePath.end()));
    return 0;
}
