/*
 * Gives the profile tests disposable folders, raw file input and output, and a check that the
 * profile list and the files on disk agree. A test keeps a scratch folder alive while it runs,
 * builds paths from it, lets the program or the store write there, then compares bytes or sorted
 * names. Read failures come back as empty results rather than exceptions, so they show up in the
 * caller's own expectations.
 */
#pragma once
// Small helpers for the profile tests: a scratch folder, hex text, whole files.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "vx7/profiles/byte_stream.h"
#include "vx7/profiles/profile_file.h"
#include "vx7/profiles/profile_store.h"

namespace vx7::test {

// A fresh folder under /tmp, removed with everything in it afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        // On POSIX, temp_directory_path follows TMPDIR when that is set and otherwise falls back
        // to /tmp. mkdtemp overwrites the six X's in place, so the pattern has to be a writable
        // string and holds the real folder name afterwards.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vx7-profiles-XXXXXX").string();
        // ADD_FAILURE is used because gtest's fatal assertions contain a return that does not
        // compile in a constructor.
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        // The error_code overload keeps a filesystem error from throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would name the same folder, and whichever object died first would delete it under the
    // other.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    [[nodiscard]] const std::string& Path() const { return path_; }
    [[nodiscard]] std::string operator/(const std::string& name) const
    {
        // Plain text joining, so a name with a leading slash still lands inside the folder, where
        // std::filesystem::path would replace the whole path. Nothing is created.
        return path_ + "/" + name;
    }

private:
    std::string path_;
};

// "b1 3c 34 01" -> bytes; blanks and line breaks between bytes are ignored.
inline std::vector<std::uint8_t> FromHex(const std::string& text)
{
    std::vector<std::uint8_t> out;
    // Extraction splits on whitespace only, so each byte needs a blank before the next: "b1 3c"
    // gives 177 and 60. Adjacent string literals join without one, hence the leading blank on the
    // continuation lines of kDefaultProfileHex.
    std::istringstream in(text);
    std::string byte;
    while (in >> byte) out.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
    return out;
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators skip no whitespace, and a file that cannot be opened yields an empty
    // vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // Replaces earlier content; the parent folder must already exist. The stream closes on return,
    // so a program started next sees the full file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // With ec, a missing folder gives an empty list instead of throwing. Hidden names such as
    // leftover temporary files are included; subfolders are not entered.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Puts expected names in the byte order FolderNames uses, where capitals come first:
// "Mine.profile" precedes "pfList.dat".
inline std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// What a reader of the profile store would trip over, or "" when the list names a whole profile
// file in the profile folder. With `exact`, the folder must also hold nothing but those two.
inline std::string StoreDisagreement(const std::string& dataFolder, bool exact = true)
{
    ByteStream stream;
    if (stream.ReadFromFile(ProfileListPath(dataFolder)) != 1) return "there is no list file";
    ProfileList list;
    if (TakeProfileList(stream, list) != 1) return "the list file is cut short";
    ProfileRecord record = StartupProfile();
    if (ReadProfile(list.filePath, record) != 1)
        return "the list names " + list.filePath + ", which is missing or no profile";
    // The comparison is by path text, so the list must spell the folder just as ProfileFolder
    // does.
    const std::filesystem::path named(list.filePath);
    if (named.parent_path() != ProfileFolder(dataFolder))
        return "the list names " + list.filePath + ", outside the profile folder";
    const std::vector<std::string> names = FolderNames(ProfileFolder(dataFolder));
    // A save killed midway can leave temporary or stale files behind, so the test for that passes
    // exact as false.
    if (exact && names != Sorted({named.filename().string(), std::string(kProfileListName)})) {
        std::string text = "the profile folder holds";
        for (const std::string& name : names) text += " '" + name + "'";
        return text;
    }
    return {};
}

// The default profile file named "Default Profile": 297 bytes.
inline const char* const kDefaultProfileHex =
    "b1 3c 34 01 0f 00 00 00 44 00 65 00 66 00 61 00"
    " 75 00 6c 00 74 00 20 00 50 00 72 00 6f 00 66 00"
    " 69 00 6c 00 65 00 01 00 00 00 00 0f 0c 01 64 01"
    " 01 01 07 00 00 00 31 00 34 00 32 00 36 00 36 00"
    " 38 00 35 00 07 00 00 00 31 00 34 00 32 00 36 00"
    " 36 00 38 00 35 00 07 00 00 00 31 00 34 00 32 00"
    " 36 00 36 00 38 00 35 00 07 00 00 00 31 00 34 00"
    " 32 00 36 00 36 00 38 00 35 00 07 00 00 00 38 00"
    " 39 00 39 00 33 00 35 00 39 00 31 00 06 00 00 00"
    " 33 00 39 00 34 00 39 00 35 00 38 00 07 00 00 00"
    " 33 00 37 00 36 00 37 00 33 00 32 00 34 00 04 02"
    " 00 00 00 00 90 01 90 01 00 00 00 00 20 03 20 03"
    " 00 00 00 00 40 06 40 06 00 00 00 00 80 0c 80 0c"
    " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 06"
    " 01 00 00 00 00 00 01 00 00 00 00 00 01 00 00 00"
    " 00 00 01 00 00 00 00 02 00 00 00 00 00 02 00 00"
    " 00 00 04 00 00 00 00 00 03 00 00 00 00 10 00 00"
    " 00 00 00 04 00 00 00 00 08 00 00 00 00 00 05 09"
    " 00 00 00 f1 00 00 00 00 00";

}  // namespace vx7::test
