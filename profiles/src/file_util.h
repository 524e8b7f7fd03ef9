#pragma once
// File helpers shared by the byte stream and the profile store.

#include <cstdint>
#include <filesystem>
#include <span>

namespace vx7::detail {

// Creates a new file with a unique hidden name in the folder, writes the bytes and flushes
// them to disk. false (nothing left behind) when any step fails.
[[nodiscard]] bool WriteTempFile(const std::filesystem::path& folder,
                                 std::span<const std::uint8_t> bytes, std::filesystem::path& temp);
// Makes renames in the folder durable; best effort.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace vx7::detail
