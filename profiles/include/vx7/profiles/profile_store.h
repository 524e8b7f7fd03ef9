#pragma once
// The profile folder under the data folder: one profile file and the list file that names it.

#include <cstdint>
#include <string>
#include <string_view>

#include "vx7/profiles/byte_stream.h"
#include "vx7/profiles/profile_record.h"

namespace vx7 {

inline constexpr std::string_view kDataSubfolder = "/Quorvex/VX7";
inline constexpr std::string_view kProfilesSubfolder = "/Profiles";
inline constexpr std::string_view kProfileListName = "pfList.dat";
inline constexpr std::string_view kProfileExtension = ".profile";
// Beside the profile folder, which holds only its two files: the lock every save takes.
inline constexpr std::string_view kProfileStoreLockName = ".Profiles.lock";

[[nodiscard]] std::string ModelDataFolder(std::string_view dataFolder);
[[nodiscard]] std::string ProfileFolder(std::string_view dataFolder);
[[nodiscard]] std::string ProfileListPath(std::string_view dataFolder);
[[nodiscard]] std::string ProfileStoreLockPath(std::string_view dataFolder);

// The profile's file name: its name plus ".profile", made safe to put in the profile folder.
// Separators and control characters become '_', ill-formed UTF-16 becomes U+FFFD, an empty
// name becomes "_", and the result fits a file name's 255 bytes. Other names keep their text.
[[nodiscard]] std::string ProfileFileName(std::u16string_view name);

// The list file: int32 1, the profile's onboardProfile, the profile file's path.
struct ProfileList {
    std::int32_t version = 1;
    std::uint8_t onboardProfile = 0;
    std::string filePath;

    bool operator==(const ProfileList&) const = default;
};
void AppendProfileList(const ProfileList& list, ByteStream& stream);
// 1 = read; 0 = the data ends early (list unchanged).
[[nodiscard]] int TakeProfileList(ByteStream& stream, ProfileList& list);

// Loads the profile named by the list file into the record, then sets setting22 to 1. Without
// a list file, or with one that ends early, the record keeps what it has. 1 when a profile
// file was read, else 0 (nothing to act on: the program starts with the defaults either way).
int LoadSavedProfile(ProfileRecord& record, std::string_view dataFolder);

// Writes the record's profile file and the list file into the profile folder and sets the
// record's filePath. Both are written under temporary names and renamed into place before
// anything else in the folder is deleted, so a failed save leaves the previous two intact
// (and filePath unchanged). Saves take turns on the lock file beside the profile folder, in
// this process and across processes; one that cannot have it within seconds, or finds
// something other than a regular file of ours there, fails. 1 = saved, 0 = failed, also when
// there is no data folder at all.
[[nodiscard]] int SaveProfileFiles(ProfileRecord& record, std::string_view dataFolder);

// Deletes everything inside a folder; the folder stays. A symbolic link is removed itself,
// never what it points to. Failures are not reported.
void EmptyFolder(const std::string& folder);
// Deletes a folder with everything inside it.
void DeleteFolderTree(const std::string& folder);

}  // namespace vx7
