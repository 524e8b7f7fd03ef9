/*
 * Turns messages for the emulator's socket into bytes and back. A message travels as a frame: a
 * four-byte little-endian payload length, then the payload. Writer collects fields and Frame puts
 * the length in front; Reader takes the fields off a payload in the same order. Frames come in
 * whole through the blocking ReadFrame, or through FrameBuffer, which is fed pieces of any size
 * and hands out payloads as they complete.
 */
#include "vx7/device/sim_protocol.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "vx7/base/little_endian.h"

namespace vx7::sim {

Writer& Writer::U8(std::uint8_t v)
{
    bytes_.push_back(v);
    return *this;
}

Writer& Writer::U16(std::uint16_t v)
{
    bytes_.resize(bytes_.size() + 2);
    PutLe16(bytes_, bytes_.size() - 2, v);
    return *this;
}

Writer& Writer::U32(std::uint32_t v)
{
    bytes_.resize(bytes_.size() + 4);
    PutLe32(bytes_, bytes_.size() - 4, v);
    return *this;
}

Writer& Writer::Str(std::string_view s)
{
    U16(static_cast<std::uint16_t>(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
}

Writer& Writer::Bytes(std::span<const std::uint8_t> b)
{
    U16(static_cast<std::uint16_t>(b.size()));
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
}

// The length leaves out its own four bytes: a 3-byte payload goes out as 03 00 00 00 and then the
// 3 bytes. The writer is unchanged, so a request can be framed again for a second attempt.
std::vector<std::uint8_t> Writer::Frame() const
{
    std::vector<std::uint8_t> out;
    const auto n = static_cast<std::uint32_t>(bytes_.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    out.insert(out.end(), bytes_.begin(), bytes_.end());
    return out;
}

// A failure sticks: once a field runs short, the reads after it fail too, so a caller may read
// several fields and check them together. pos_ stays within the data, so the subtraction cannot
// wrap.
bool Reader::Has(std::size_t n)
{
    if (failed_ || data_.size() - pos_ < n) {
        failed_ = true;
        return false;
    }
    return true;
}

std::optional<std::uint8_t> Reader::U8()
{
    if (!Has(1)) return std::nullopt;
    return data_[pos_++];
}

std::optional<std::uint16_t> Reader::U16()
{
    if (!Has(2)) return std::nullopt;
    const std::uint16_t v = GetLe16(data_, pos_);
    pos_ += 2;
    return v;
}

std::optional<std::uint32_t> Reader::U32()
{
    if (!Has(4)) return std::nullopt;
    const std::uint32_t v = GetLe32(data_, pos_);
    pos_ += 4;
    return v;
}

std::optional<std::string> Reader::Str()
{
    auto n = U16();
    if (!n || !Has(*n)) return std::nullopt;
    std::string s(reinterpret_cast<const char*>(data_.data() + pos_), *n);
    pos_ += *n;
    return s;
}

std::optional<std::vector<std::uint8_t>> Reader::Bytes()
{
    auto n = U16();
    if (!n || !Has(*n)) return std::nullopt;
    std::vector<std::uint8_t> b(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                data_.begin() + static_cast<std::ptrdiff_t>(pos_ + *n));
    pos_ += *n;
    return b;
}

void FrameBuffer::Feed(std::span<const std::uint8_t> bytes)
{
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

std::optional<std::vector<std::uint8_t>> FrameBuffer::Next()
{
    if (broken_ || pending_.size() < 4) return std::nullopt;
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(pending_[i]) << (8 * i);
    // After a bad length there is no telling where the next frame starts, so the buffer stays
    // broken.
    if (n == 0 || n > kMaxFrame) {
        broken_ = true;
        return std::nullopt;
    }
    // With a length of 3, nothing is taken until 7 bytes are pending; a partial frame waits for
    // the next Feed.
    if (pending_.size() < 4 + static_cast<std::size_t>(n)) return std::nullopt;
    std::vector<std::uint8_t> payload(pending_.begin() + 4, pending_.begin() + 4 + n);
    pending_.erase(pending_.begin(), pending_.begin() + 4 + n);
    return payload;
}

bool SendAll(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A closed peer gives an error here instead of a SIGPIPE, which would end the process by
        // default.
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {
bool ReadExactly(int fd, std::uint8_t* out, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        ssize_t n = ::recv(fd, out + done, length - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

bool ReadFrame(int fd, std::vector<std::uint8_t>& payload)
{
    std::uint8_t header[4];
    if (!ReadExactly(fd, header, 4)) return false;
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(header[i]) << (8 * i);
    // Checked before the resize, so a wild length cannot ask for a huge allocation. After a
    // failure the stream may stand in the middle of a frame, so callers close the connection.
    if (n == 0 || n > kMaxFrame) return false;
    payload.resize(n);
    return ReadExactly(fd, payload.data(), n);
}

}  // namespace vx7::sim
