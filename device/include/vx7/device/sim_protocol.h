#pragma once
// The emulator's socket protocol. Every frame is a 32-bit little-endian length followed by
// that many bytes; the first byte of a frame is its opcode. Lengths are bounded on both sides,
// and every reader checks the bytes it has before it reads them.
//
//   client -> emulator                      emulator -> client
//   Hello      u16 version                  Reply  u8 error, u16 version
//   Enumerate                               Reply  u8 0, u16 n, n x Interface
//   Open       str path                     Reply  u8 error, u32 handle
//   Close      u32 handle                   Reply  u8 0
//   SetFeature u32 handle, bytes report     Reply  u8 error
//   GetFeature u32 handle, bytes request    Reply  u8 error, bytes reply (same length)
//   Watch                                   Reply  u8 0; then Event frames on this connection
//   Control    str command line             Reply  u8 0 ok / 1 refused, str text
//                                           Event  u8 kind (0 arrival, 1 removal), str name
//   Interface: str path, str name, u16 vendor, u16 product, u16 version, u16 usage page, u16 usage
//   str: u16 length + bytes; bytes: u16 length + bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx7::sim {

inline constexpr std::uint16_t kProtocolVersion = 1;
inline constexpr std::size_t kMaxFrame = 8192;

enum class Op : std::uint8_t {
    Hello = 1,
    Enumerate = 2,
    Open = 3,
    Close = 4,
    SetFeature = 5,
    GetFeature = 6,
    Watch = 7,
    Control = 8,
    Reply = 0x80,
    Event = 0x81,
};

class Writer {
public:
    explicit Writer(Op op) { bytes_.push_back(static_cast<std::uint8_t>(op)); }
    Writer& U8(std::uint8_t v);
    Writer& U16(std::uint16_t v);
    Writer& U32(std::uint32_t v);
    Writer& Str(std::string_view s);
    Writer& Bytes(std::span<const std::uint8_t> b);
    // The frame with its length prefix.
    [[nodiscard]] std::vector<std::uint8_t> Frame() const;

private:
    std::vector<std::uint8_t> bytes_;
};

// Reads the payload of one frame; every read fails (and stays failed) past the end.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> payload) : data_(payload) {}
    [[nodiscard]] std::optional<std::uint8_t> U8();
    [[nodiscard]] std::optional<std::uint16_t> U16();
    [[nodiscard]] std::optional<std::uint32_t> U32();
    [[nodiscard]] std::optional<std::string> Str();
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> Bytes();
    [[nodiscard]] bool AtEnd() const { return pos_ == data_.size(); }

private:
    [[nodiscard]] bool Has(std::size_t n);
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// Collects frames out of a byte stream. Feed whatever arrived; Next gives complete frames.
class FrameBuffer {
public:
    void Feed(std::span<const std::uint8_t> bytes);
    // A complete frame's payload, or nullopt when more bytes are needed.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> Next();
    // Set when a length prefix was over kMaxFrame or zero: the peer must be dropped.
    [[nodiscard]] bool Broken() const { return broken_; }

private:
    std::vector<std::uint8_t> pending_;
    bool broken_ = false;
};

// Blocking helpers on a connected stream socket. False on any error, end of stream or a
// malformed frame.
[[nodiscard]] bool SendAll(int fd, std::span<const std::uint8_t> bytes);
[[nodiscard]] bool ReadFrame(int fd, std::vector<std::uint8_t>& payload);

}  // namespace vx7::sim
