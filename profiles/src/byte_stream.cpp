/*
 * Packs integers and length-prefixed UTF-16 text into a growing little-endian buffer, unpacks them
 * in the same order, and moves the whole buffer to and from disk. Appends go through AppendRaw at
 * length_, while the Take methods read at position_, so the two ends move separately. A take that
 * fails leaves position_ where it was. Saving goes through a temporary file that is flushed and
 * then renamed onto the target.
 */
#include "vx7/profiles/byte_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>

#include "file_util.h"
#include "vx7/base/little_endian.h"

namespace vx7 {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Owns one descriptor and closes it on scope exit, so early returns need no cleanup. Copying is
// deleted because two owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    [[nodiscard]] int Get() const { return fd_; }
    [[nodiscard]] bool Close()
    {
        const int fd = fd_;
        // Cleared before the close so the destructor cannot close a number the system may already
        // have given to another open.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take fewer bytes than asked, so the loop goes on from the first unwritten one.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string TempName()
{
    static thread_local std::mt19937_64 random{
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    char name[32];
    // The mask keeps 48 bits, which are 12 hex digits; the whole name is 21 characters and fits
    // the array. Names can still collide, which WriteTempFile handles by trying again.
    std::snprintf(name, sizeof name, ".vx7-%012llx.tmp",
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    return name;
}

}  // namespace

ByteStream::ByteStream(std::int32_t initialCapacity)
    : buffer_(static_cast<std::size_t>(std::max(initialCapacity, 0))),
      capacity_(std::max(initialCapacity, 0))
{}

ByteStream::ByteStream(std::span<const std::uint8_t> bytes)
{
    const std::size_t size =
        std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(kInt32Max));
    buffer_.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    capacity_ = length_ = static_cast<std::int32_t>(size);
}

ByteStream::~ByteStream() = default;

void ByteStream::MakeRoom(std::int32_t count)
{
    if (capacity_ - length_ >= count) return;
    // Computed in 64 bits, since both the doubling and the sum can pass int32. With capacity_ 100,
    // length_ 100 and count 1000, the new capacity is 2100 if kGrowthMinimum is 2000 or less. The
    // cap below may leave too little room, so AppendRaw checks again after calling this.
    const std::int64_t grown =
        static_cast<std::int64_t>(capacity_) +
        std::max<std::int64_t>(2 * static_cast<std::int64_t>(count), kGrowthMinimum);
    capacity_ = static_cast<std::int32_t>(std::min<std::int64_t>(grown, kInt32Max));
    buffer_.resize(static_cast<std::size_t>(capacity_), 0);
}

void ByteStream::AppendRaw(const std::uint8_t* bytes, std::int32_t count)
{
    MakeRoom(count);
    if (capacity_ - length_ < count) {
        overflowed_ = true;  // past what int32 offsets can address; the stream is unusable
        return;
    }
    std::copy(bytes, bytes + count, buffer_.begin() + length_);
    length_ += count;
}

void ByteStream::AppendByte(std::uint8_t value)
{
    AppendRaw(&value, 1);
}

void ByteStream::AppendInt16(std::int16_t value)
{
    std::uint8_t bytes[2];
    PutLe16(bytes, 0, static_cast<std::uint16_t>(value));
    AppendRaw(bytes, 2);
}

void ByteStream::AppendInt32(std::int32_t value)
{
    std::uint8_t bytes[4];
    PutLe32(bytes, 0, static_cast<std::uint32_t>(value));
    AppendRaw(bytes, 4);
}

void ByteStream::AppendString(std::u16string_view text)
{
    // The count is an int32 and the buffer is addressed with int32 offsets.
    constexpr std::size_t kMaxUnits = (kInt32Max / 2) - 8;
    // Caps the text at 1073741815 units, so 2 * count + 4 comes to at most 2147483634 and stays
    // within int32. Longer text is cut, not refused.
    if (text.size() > kMaxUnits) text = text.substr(0, kMaxUnits);
    const auto count = static_cast<std::int32_t>(text.size());
    MakeRoom(2 * count + 4);
    AppendInt32(count);
    for (char16_t unit : text) AppendInt16(static_cast<std::int16_t>(unit));
}

// Stored as text through AppendString: 255 becomes the count 3 and three two-byte digits, 10 bytes
// in all.
void ByteStream::AppendDecimal(std::int32_t value)
{
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", value);
    std::u16string units;
    for (int i = 0; i < n; ++i) units.push_back(static_cast<char16_t>(text[i]));
    AppendString(units);
}

bool ByteStream::TakeByte(std::uint8_t& value)
{
    if (Remaining() < 1) return false;
    value = buffer_[static_cast<std::size_t>(position_)];
    position_ += 1;
    return true;
}

bool ByteStream::TakeInt16(std::int16_t& value)
{
    if (Remaining() < 2) return false;
    value = static_cast<std::int16_t>(GetLe16(buffer_, static_cast<std::size_t>(position_)));
    position_ += 2;
    return true;
}

bool ByteStream::TakeInt32(std::int32_t& value)
{
    if (Remaining() < 4) return false;
    value = static_cast<std::int32_t>(GetLe32(buffer_, static_cast<std::size_t>(position_)));
    position_ += 4;
    return true;
}

bool ByteStream::TakeString(std::u16string& text)
{
    const std::int32_t start = position_;
    std::int32_t count = 0;
    if (!TakeInt32(count)) return false;
    if (count < 0) count = 0;
    // Checked in 64 bits and before the string is allocated, so a huge count in a short stream
    // fails without wrapping or reserving memory. The count is already consumed here, hence the
    // step back to start.
    if (static_cast<std::int64_t>(count) * 2 > Remaining()) {
        position_ = start;
        return false;
    }
    std::u16string result(static_cast<std::size_t>(count), u'\0');
    for (char16_t& unit : result) {
        std::int16_t v = 0;
        (void)TakeInt16(v);  // room checked above
        unit = static_cast<char16_t>(static_cast<std::uint16_t>(v));
    }
    text = std::move(result);
    return true;
}

// Parses leniently: leading white space and one sign are accepted, parsing stops at the first
// non-digit, and text without digits gives 0. So " -12x" yields -12. False means that no whole
// string was left to take.
bool ByteStream::TakeDecimal(std::int32_t& value)
{
    std::u16string text;
    if (!TakeString(text)) return false;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::int64_t magnitude = 0;
    const std::int64_t limit =
        negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min()) : kInt32Max;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Clamping at each digit keeps the product within int64 however long the text is;
        // 99999999999 ends at 2147483647, and its negative at -2147483648.
        magnitude = std::min<std::int64_t>(magnitude * 10 + (text[i] - u'0'), limit);
    }
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

bool ByteStream::Skip(std::int32_t count)
{
    if (count < 0 || Remaining() < count) return false;
    position_ += count;
    return true;
}

int ByteStream::WriteToFile(const std::string& path) const
{
    if (overflowed_) return 0;
    return WriteFileReplacing(path, Data());
}

int ByteStream::ReadFromFile(const std::string& path)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO with no writer. The fstat below looks at
    // the opened descriptor rather than the path, so the type and size belong to the file that is
    // read.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.Get() < 0) return 0;
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    if (info.st_size < 0 || info.st_size > kMaxFileSize) return 0;
    // A local buffer, so a failed read leaves the stream's contents alone. kMaxFileSize has to
    // stay within int32 for the length stored at the end.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd.Get(), data.data() + got, data.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return 0;
        }
        if (n == 0) break;  // the file shrank while we read it
        got += static_cast<std::size_t>(n);
    }
    data.resize(got);
    buffer_ = std::move(data);
    capacity_ = length_ = static_cast<std::int32_t>(got);
    position_ = 0;
    return 1;
}

int WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes)
{
    if (path.empty()) return 0;
    const fs::path target(path);
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ignored;
    // The error is dropped because a folder that is still missing makes the temporary file's open
    // fail just below.
    fs::create_directories(folder, ignored);

    // Written beside the target and renamed over it: readers see the old file or the new
    // one, never a half one, and a link at the target is replaced rather than followed.
    fs::path temp;
    if (!detail::WriteTempFile(folder, bytes, temp)) return 0;
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return 0;
    }
    detail::SyncFolder(folder);
    return 1;
}

namespace detail {

bool WriteTempFile(const fs::path& folder, std::span<const std::uint8_t> bytes, fs::path& temp)
{
    int raw = -1;
    for (int attempt = 0; attempt < 32 && raw < 0; ++attempt) {
        temp = folder / TempName();
        raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        // A name already taken is worth another try, up to 32 in all; other errors end the
        // attempt.
        if (raw < 0 && errno != EEXIST) return false;
    }
    if (raw < 0) return false;
    Fd fd(raw);
    bool ok = WriteAll(fd.Get(), bytes.data(), bytes.size());
    // Flushed before the caller's rename, so the target's name is not moved onto data still
    // waiting to reach the disk.
    ok = ok && ::fsync(fd.Get()) == 0;
    // Close stands first in the expression so that it runs even after a failed write; its own
    // error also counts as failure.
    ok = fd.Close() && ok;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

void SyncFolder(const fs::path& folder)
{
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0) (void)::fsync(fd.Get());
}

}  // namespace detail

}  // namespace vx7
