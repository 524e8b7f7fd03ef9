#pragma once
// The byte stream behind the profile file and the list file: little-endian integers and
// counted UTF-16 strings appended to a growing buffer, and taken back from a whole file.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx7 {

class ByteStream {
public:
    static constexpr std::int32_t kDefaultCapacity = 1024;
    static constexpr std::int32_t kGrowthMinimum = 1024;
    // Files larger than this are not ours; refusing them keeps a stray file from eating memory.
    static constexpr std::int64_t kMaxFileSize = 16 * 1024 * 1024;

    ByteStream() = default;
    explicit ByteStream(std::int32_t initialCapacity);
    // Reads back from a copy of these bytes, as if they were a whole file.
    explicit ByteStream(std::span<const std::uint8_t> bytes);
    virtual ~ByteStream();

    ByteStream(const ByteStream&) = default;
    ByteStream& operator=(const ByteStream&) = default;
    ByteStream(ByteStream&&) = default;
    ByteStream& operator=(ByteStream&&) = default;

    void AppendByte(std::uint8_t value);
    void AppendInt16(std::int16_t value);
    void AppendInt32(std::int32_t value);
    // int32 count of UTF-16 units, then the units; no terminator.
    void AppendString(std::u16string_view text);
    // The value as "%d" text, written as a string.
    void AppendDecimal(std::int32_t value);

    // Each Take either reads the whole value or, at the end of the data, returns false and
    // leaves the position where it was.
    [[nodiscard]] bool TakeByte(std::uint8_t& value);
    [[nodiscard]] bool TakeInt16(std::int16_t& value);
    [[nodiscard]] bool TakeInt32(std::int32_t& value);
    // A count with its top bit set counts as 0; a count past the end fails.
    [[nodiscard]] bool TakeString(std::u16string& text);
    // Leading blanks, an optional sign, then digits; 0 if there are none. Saturates.
    [[nodiscard]] bool TakeDecimal(std::int32_t& value);
    [[nodiscard]] bool Skip(std::int32_t count);

    // 1 = the file now holds exactly the written bytes, 0 = it could not be written. The file
    // is replaced in one step (written beside it, flushed, renamed), so a failed write never
    // leaves a half file; the folders on the way are created.
    [[nodiscard]] int WriteToFile(const std::string& path) const;
    // 1 = the whole regular file was read and the position is 0, 0 = it could not be read.
    [[nodiscard]] int ReadFromFile(const std::string& path);

    // The written part (or the whole file read in).
    [[nodiscard]] std::span<const std::uint8_t> Data() const
    {
        return {buffer_.data(), static_cast<std::size_t>(length_)};
    }
    [[nodiscard]] std::int32_t Capacity() const { return capacity_; }
    [[nodiscard]] std::int32_t Length() const { return length_; }
    [[nodiscard]] std::int32_t Position() const { return position_; }
    [[nodiscard]] std::int32_t Remaining() const { return length_ - position_; }
    // True once an append did not fit into int32 offsets; such a stream is never written.
    [[nodiscard]] bool Overflowed() const { return overflowed_; }

private:
    void MakeRoom(std::int32_t count);
    void AppendRaw(const std::uint8_t* bytes, std::int32_t count);

    std::vector<std::uint8_t> buffer_;
    std::int32_t capacity_ = 0;
    std::int32_t length_ = 0;
    std::int32_t position_ = 0;
    bool overflowed_ = false;
};

// Writes bytes to a file the same careful way as ByteStream::WriteToFile. 1 or 0.
[[nodiscard]] int WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace vx7
