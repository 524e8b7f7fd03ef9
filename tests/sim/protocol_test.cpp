// The socket protocol's readers: bounded, and never past the end.

#include <gtest/gtest.h>

#include "vx7/device/sim_protocol.h"

namespace vx7::sim {
namespace {

TEST(Protocol, WriterReaderRoundTrip)
{
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    auto frame =
        Writer(Op::Control).U8(7).U16(0xBEEF).U32(0xDEADBEEF).Str("hello").Bytes(bytes).Frame();
    FrameBuffer fb;
    fb.Feed(frame);
    auto payload = fb.Next();
    ASSERT_TRUE(payload);
    Reader r(*payload);
    EXPECT_EQ(r.U8(), static_cast<std::uint8_t>(Op::Control));
    EXPECT_EQ(r.U8(), 7);
    EXPECT_EQ(r.U16(), 0xBEEF);
    EXPECT_EQ(r.U32(), 0xDEADBEEFu);
    EXPECT_EQ(r.Str(), "hello");
    EXPECT_EQ(r.Bytes(), bytes);
    EXPECT_TRUE(r.AtEnd());
    // The payload is used up by now, so one more read gives an empty result rather than a made-up
    // byte.
    EXPECT_FALSE(r.U8());
}

TEST(Protocol, TruncatedPayloadFailsEveryLaterRead)
{
    auto frame = Writer(Op::Open).Str("a long path").Frame();
    // Every cut of the payload: the string read fails rather than reading beyond.
    std::vector<std::uint8_t> payload(frame.begin() + 4, frame.end());
    // The frame's first 4 bytes are its length header and are left off above. Starting n at 1
    // keeps the op byte readable, and stopping one short of the full size leaves the string
    // incomplete in each cut.
    for (std::size_t n = 1; n < payload.size(); ++n) {
        std::vector<std::uint8_t> cut(payload.begin(),
                                      payload.begin() + static_cast<std::ptrdiff_t>(n));
        Reader r(cut);
        ASSERT_TRUE(r.U8());
        EXPECT_FALSE(r.Str()) << n;
        // A failure sticks: the cut may still hold text bytes, yet even a one-byte read fails now.
        EXPECT_FALSE(r.U8());
    }
}

TEST(Protocol, FrameBufferSplitsJoinsAndRefusesBadLengths)
{
    auto a = Writer(Op::Hello).U16(1).Frame();
    auto b = Writer(Op::Enumerate).Frame();
    std::vector<std::uint8_t> stream(a);
    stream.insert(stream.end(), b.begin(), b.end());
    FrameBuffer fb;
    // Byte by byte: frames come out whole, in order.
    int frames = 0;
    for (auto byte : stream) {
        fb.Feed(std::span(&byte, 1));
        while (fb.Next()) ++frames;
    }
    EXPECT_EQ(frames, 2);

    // Zero, one past the limit and the largest 32-bit value. The header is written low byte first
    // and no payload follows it, so the length alone must mark the stream as broken.
    for (std::uint32_t bad : {0u, static_cast<std::uint32_t>(kMaxFrame + 1), 0xFFFFFFFFu}) {
        FrameBuffer broken;
        std::uint8_t header[4];
        for (int i = 0; i < 4; ++i) header[i] = static_cast<std::uint8_t>(bad >> (8 * i));
        broken.Feed(header);
        EXPECT_FALSE(broken.Next());
        EXPECT_TRUE(broken.Broken()) << bad;
    }
}

}  // namespace
}  // namespace vx7::sim
