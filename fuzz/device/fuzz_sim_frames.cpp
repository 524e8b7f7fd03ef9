// Bytes on the emulator's socket, read by both sides: frames split anywhere, then every field
// read the way the emulator and the transport read them.
#include <cstddef>
#include <cstdint>

#include "vx7/device/sim_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vx7::sim;
    FrameBuffer frames;
    // Feed in two pieces so that partial frames are exercised too.
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    frames.Feed(std::span(data, cut));
    while (frames.Next()) {
    }
    frames.Feed(std::span(data + cut, size - cut));
    while (auto payload = frames.Next()) {
        Reader r(*payload);
        (void)r.U8();
        (void)r.Str();
        (void)r.U32();
        (void)r.Bytes();
        (void)r.U16();
    }
    return 0;
}
