#include "vx7/profiles/profile_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "file_util.h"
#include "vx7/base/utf.h"
#include "vx7/device/file_lock.h"
#include "vx7/profiles/profile_file.h"

namespace vx7 {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxFileNameBytes = 255;

// A save takes milliseconds; a writer that holds the folder longer is stuck, and waiting on it
// would stall the apply behind this save for good.
constexpr std::chrono::seconds kStoreLockWait{10};

std::string Join(std::string_view a, std::string_view b)
{
    std::string out(a);
    out.append(b);
    return out;
}

// Paths on Linux are bytes; the list file holds UTF-16. Bytes that are not UTF-8 travel as
// the lone surrogates U+DC80..U+DCFF so that any path comes back exactly.
std::u16string PathToUtf16(std::string_view path)
{
    std::u16string out;
    std::size_t i = 0;
    while (i < path.size()) {
        const auto lead = static_cast<unsigned char>(path[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        std::u16string units;
        if (lead >= 0xC0 && i + length <= path.size() &&
            Utf8ToUtf16(path.substr(i, length), units)) {
            out += units;
            i += length;
        } else {
            out.push_back(static_cast<char16_t>(0xDC00 + lead));
            ++i;
        }
    }
    return out;
}

std::string PathFromUtf16(std::u16string_view text)
{
    std::string out;
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool escaped = i < text.size() && text[i] >= 0xDC80 && text[i] <= 0xDCFF &&
                             !(i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF);
        if (i == text.size() || escaped) {
            out += Utf16ToUtf8Lossy(text.substr(begin, i - begin));
            if (escaped) out.push_back(static_cast<char>(text[i] - 0xDC00));
            begin = i + 1;
        }
    }
    return out;
}

// Lists a folder's entries first, so deleting them does not disturb the walk.
std::vector<fs::path> Entries(const std::string& folder)
{
    std::vector<fs::path> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(it->path());
    }
    return entries;
}

// Directories (not links to them) go as trees; anything else, links included, is unlinked.
void DeleteEntry(const fs::path& entry)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(entry, ec);
    if (ec) return;
    if (fs::is_directory(status)) {
        DeleteFolderTree(entry.string());
    } else {
        fs::remove(entry, ec);
    }
}

// True when the profile folder, or a folder of ours above it, is a symbolic link: the user
// keeps the profiles elsewhere, and what else lives there is not ours to delete.
bool ReachedThroughLink(std::string_view dataFolder)
{
    std::error_code ec;
    for (const std::string& p :
         {Join(dataFolder, "/Quorvex"), ModelDataFolder(dataFolder), ProfileFolder(dataFolder)}) {
        if (fs::is_symlink(fs::symlink_status(p, ec))) return true;
    }
    return false;
}

// What a save of ours leaves in the profile folder: profile files, the list, temporary files.
bool IsOurFile(const fs::path& entry)
{
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(entry, ec))) return false;
    const std::string name = entry.filename().string();
    auto endsWith = [&](std::string_view tail) {
        return name.size() >= tail.size() &&
               name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    return name == kProfileListName || endsWith(kProfileExtension) ||
           (name.starts_with(".vx7-") && endsWith(".tmp"));
}

// The lock file: a regular file of ours (or root's), opened without following a link, so that
// nothing planted in its place is created, written or waited on. -1 when it is anything else.
int OpenStoreLock(const std::string& path)
{
    const int fd = ::open(
        path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        (info.st_uid != ::geteuid() && info.st_uid != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool StillAtPath(int fd, const std::string& path)
{
    struct stat held {};
    struct stat there {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &there) == 0 &&
           held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

// Writers of the profile folder (the window's apply worker, vx7ctl, another copy of either)
// take turns: one writer's clearing would otherwise delete the file the other's list has just
// named. The kernel drops the lock with its holder, so a killed writer blocks nobody.
class StoreLock {
public:
    explicit StoreLock(const std::string& path)
    {
        // A lock file deleted or replaced while we waited guards nothing: lock the one there now.
        for (int attempt = 0; attempt < 3 && fd_ < 0; ++attempt) {
            const int fd = OpenStoreLock(path);
            if (fd < 0) return;
            if (!LockFileWithin(fd, kStoreLockWait)) {
                ::close(fd);
                return;
            }
            if (StillAtPath(fd, path))
                fd_ = fd;
            else
                ::close(fd);
        }
    }
    ~StoreLock()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    [[nodiscard]] bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace

std::string ModelDataFolder(std::string_view dataFolder)
{
    return Join(dataFolder, kDataSubfolder);
}

std::string ProfileFolder(std::string_view dataFolder)
{
    return Join(ModelDataFolder(dataFolder), kProfilesSubfolder);
}

std::string ProfileListPath(std::string_view dataFolder)
{
    return Join(ProfileFolder(dataFolder) + "/", kProfileListName);
}

std::string ProfileStoreLockPath(std::string_view dataFolder)
{
    return Join(ModelDataFolder(dataFolder) + "/", kProfileStoreLockName);
}

std::string ProfileFileName(std::u16string_view name)
{
    std::string stem = Utf16ToUtf8Lossy(name);
    // Separators would leave the folder; control characters make names nobody can type.
    for (char& c : stem) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) c = '_';
    }
    if (stem.empty()) stem = "_";
    const std::size_t room = kMaxFileNameBytes - kProfileExtension.size();
    if (stem.size() > room) {
        std::size_t cut = room;
        // Never cut inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        stem.resize(cut);
    }
    return stem + std::string(kProfileExtension);
}

void AppendProfileList(const ProfileList& list, ByteStream& stream)
{
    stream.AppendInt32(list.version);
    stream.AppendByte(list.onboardProfile);
    stream.AppendString(PathToUtf16(list.filePath));
}

int TakeProfileList(ByteStream& stream, ProfileList& list)
{
    ProfileList taken;
    std::u16string path;
    if (!stream.TakeInt32(taken.version) || !stream.TakeByte(taken.onboardProfile) ||
        !stream.TakeString(path)) {
        return 0;
    }
    taken.filePath = PathFromUtf16(path);
    list = std::move(taken);
    return 1;
}

int LoadSavedProfile(ProfileRecord& record, std::string_view dataFolder)
{
    // Without a data folder the paths would hang off the file system's root.
    if (dataFolder.empty()) return 0;
    ByteStream stream;
    if (stream.ReadFromFile(ProfileListPath(dataFolder)) != 1) return 0;
    ProfileList list;
    if (TakeProfileList(stream, list) != 1) return 0;
    record.filePath = list.filePath;
    // A missing or foreign profile file leaves the defaults and just this path.
    const int loaded = ReadProfile(record.filePath, record);
    record.setting22 = 1;
    return loaded;
}

int SaveProfileFiles(ProfileRecord& record, std::string_view dataFolder)
{
    if (dataFolder.empty()) return 0;
    const std::string folder = ProfileFolder(dataFolder);
    EnsureFolder(folder);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return 0;
    const StoreLock lock(ProfileStoreLockPath(dataFolder));
    if (!lock.Held()) return 0;

    const std::string fileName = ProfileFileName(record.name);
    const std::string filePath = folder + "/" + fileName;
    const std::string listPath = folder + "/" + std::string(kProfileListName);

    ByteStream profile(ByteStream::kDefaultCapacity);
    AppendProfile(record, profile);
    ByteStream list(ByteStream::kDefaultCapacity);
    AppendProfileList({1, record.onboardProfile, filePath}, list);
    if (profile.Overflowed() || list.Overflowed()) return 0;

    // Both files are complete on disk before either replaces anything.
    fs::path profileTemp;
    fs::path listTemp;
    if (!detail::WriteTempFile(folder, profile.Data(), profileTemp)) return 0;
    if (!detail::WriteTempFile(folder, list.Data(), listTemp)) {
        ::unlink(profileTemp.c_str());
        return 0;
    }
    const bool linked = ReachedThroughLink(dataFolder);
    // A folder standing where a file goes would make the rename fail; it is deleted below
    // anyway (in a folder of our own).
    for (const std::string& target : {filePath, listPath}) {
        if (!linked && fs::is_directory(fs::symlink_status(target, ec))) DeleteFolderTree(target);
    }
    if (::rename(profileTemp.c_str(), filePath.c_str()) != 0) {
        ::unlink(profileTemp.c_str());
        ::unlink(listTemp.c_str());
        return 0;
    }
    if (::rename(listTemp.c_str(), listPath.c_str()) != 0) {
        ::unlink(listTemp.c_str());
        return 0;
    }
    detail::SyncFolder(folder);

    // Only now the folder is cleared down to the two files; through a link, only of our files.
    for (const fs::path& entry : Entries(folder)) {
        const std::string name = entry.filename().string();
        if (name == fileName || name == kProfileListName) continue;
        if (linked && !IsOurFile(entry)) continue;
        DeleteEntry(entry);
    }
    record.filePath = filePath;
    return 1;
}

void EmptyFolder(const std::string& folder)
{
    for (const fs::path& entry : Entries(folder)) DeleteEntry(entry);
}

void DeleteFolderTree(const std::string& folder)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (ec) return;
    if (fs::is_directory(status)) EmptyFolder(folder);
    fs::remove(folder, ec);
}

}  // namespace vx7
