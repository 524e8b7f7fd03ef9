#pragma once
// The ".profile" file: a magic, then every record field except filePath, in one fixed order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vx7/profiles/byte_stream.h"
#include "vx7/profiles/profile_record.h"

namespace vx7 {

inline constexpr std::array<std::uint8_t, 4> kProfileMagic{0xB1, 0x3C, 0x34, 0x01};

// Bytes of a profile file besides the name's units and the seven colour texts' units.
inline constexpr std::size_t kProfileFixedBytes =
    4 + 4 + 4 + 8 + 7 * 4 + 2 + 4 * 8 + 4 + 1 + 4 + 2 + 4 + 1 + 2 + 4 + 1 + kButtonCount * 11;
static_assert(kProfileFixedBytes == 171);

void AppendProfile(const ProfileRecord& record, ByteStream& stream);
[[nodiscard]] std::vector<std::uint8_t> ProfileToBytes(const ProfileRecord& record);

// 1 = the stream held a whole profile and the record took it; 0 = wrong magic or the data ends
// early, and the record is exactly as it was. filePath is never touched.
[[nodiscard]] int TakeProfile(ByteStream& stream, ProfileRecord& record);

// 1 = written, 0 = the file could not be written (an existing file stays as it was).
[[nodiscard]] int WriteProfile(const ProfileRecord& record, const std::string& path);
// 1 = read, 0 = missing, unreadable, not a profile or cut short; the record is then unchanged.
[[nodiscard]] int ReadProfile(const std::string& path, ProfileRecord& record);

// Creates every missing folder of a path. A last element with a dot in it is a file name:
// only its folders are made.
void EnsureFolder(const std::string& path);

}  // namespace vx7
