/*
 * Converts a ProfileRecord to and from its binary form and reads or writes it as a file.
 * VisitProfile walks the fields and calls an Io object for each; Writer appends to a ByteStream
 * and Reader takes from one, so both directions share a single layout. Reading fills a copy that
 * replaces the caller's record after the last field succeeds.
 */
#include "vx7/profiles/profile_file.h"

#include <filesystem>

namespace vx7 {
namespace {

// The field order, declared once for both directions. Each step returns false when the
// reader runs out of data; the writer never does.
template <class Io, class Record>
bool VisitProfile(Io& io, Record& r)
{
    // Comes first so that a file of another format is refused before its bytes are taken as
    // fields.
    if (!io.Magic()) return false;
    if (!io.String(r.name)) return false;
    if (!io.Int32(r.setting22)) return false;
    if (!io.Byte(r.onboardProfile)) return false;
    // The list holds addresses so that the reader can store through them; its order is the order
    // of the bytes in the file.
    for (auto* b : {&r.ledByte0, &r.ledByte1, &r.ledByte2, &r.ledBrightness, &r.ledByte3,
                    &r.ledByte4, &r.ledByte5}) {
        if (!io.Byte(*b)) return false;
    }
    for (auto& colour : r.ledColour) {
        if (!io.Decimal(colour)) return false;
    }
    for (auto& colour : r.cpiLedColour) {
        if (!io.Decimal(colour)) return false;
    }
    if (!io.Byte(r.setting86)) return false;
    if (!io.Byte(r.setting50)) return false;
    // Each step's three values lie together in the file, 8 bytes a step, unlike the separate
    // arrays of the JSON form.
    for (std::size_t step = 0; step < kCpiStepCount; ++step) {
        if (!io.Int32(r.cpiStepOff[step])) return false;
        if (!io.Int16(r.cpiX[step])) return false;
        if (!io.Int16(r.cpiY[step])) return false;
    }
    if (!io.Int32(r.setting71)) return false;
    if (!io.Byte(r.setting72)) return false;
    if (!io.Int32(r.fileSetting)) return false;
    if (!io.SignExtendedInt16(r.setting88)) return false;
    if (!io.Int32(r.setting69)) return false;
    if (!io.Byte(r.liftOffCode)) return false;
    if (!io.Int16(r.setting21)) return false;
    if (!io.Int32(r.smoothing)) return false;
    if (!io.Byte(r.setting89)) return false;
    for (auto& binding : r.buttons) {
        if (!io.Byte(binding.button)) return false;
        if (!io.Int32(binding.kind)) return false;
        if (!io.Int32(binding.code)) return false;
        if (!io.Int16(binding.key)) return false;
    }
    return true;
}

// The methods all return true; running out of room is recorded inside the stream instead and makes
// WriteToFile return 0.
struct Writer {
    ByteStream& s;
    bool Magic()
    {
        for (std::uint8_t b : kProfileMagic) s.AppendByte(b);
        return true;
    }
    bool String(const std::u16string& v)
    {
        s.AppendString(v);
        return true;
    }
    bool Int32(std::int32_t v)
    {
        s.AppendInt32(v);
        return true;
    }
    bool Int16(std::uint16_t v)
    {
        s.AppendInt16(static_cast<std::int16_t>(v));
        return true;
    }
    bool SignExtendedInt16(std::uint8_t v)
    {
        // The byte is widened with its sign: 0xF0 becomes -16 and is stored as F0 FF, while 0x10
        // is stored as 10 00. Reader keeps just the low byte, which restores either value.
        s.AppendInt16(static_cast<std::int8_t>(v));
        return true;
    }
    bool Byte(std::uint8_t v)
    {
        s.AppendByte(v);
        return true;
    }
    bool Decimal(std::int32_t v)
    {
        s.AppendDecimal(v);
        return true;
    }
};

struct Reader {
    ByteStream& s;
    bool Magic()
    {
        for (std::uint8_t expected : kProfileMagic) {
            std::uint8_t b = 0;
            if (!s.TakeByte(b) || b != expected) return false;
        }
        return true;
    }
    bool String(std::u16string& v) { return s.TakeString(v); }
    bool Int32(std::int32_t& v) { return s.TakeInt32(v); }
    bool Int16(std::uint16_t& v)
    {
        std::int16_t raw = 0;
        if (!s.TakeInt16(raw)) return false;
        v = static_cast<std::uint16_t>(raw);
        return true;
    }
    bool SignExtendedInt16(std::uint8_t& v)
    {
        std::int16_t raw = 0;
        if (!s.TakeInt16(raw)) return false;
        v = static_cast<std::uint8_t>(static_cast<std::uint16_t>(raw) & 0xFF);
        return true;
    }
    bool Byte(std::uint8_t& v) { return s.TakeByte(v); }
    bool Decimal(std::int32_t& v) { return s.TakeDecimal(v); }
};

}  // namespace

void AppendProfile(const ProfileRecord& record, ByteStream& stream)
{
    Writer writer{stream};
    (void)VisitProfile(writer, record);
}

std::vector<std::uint8_t> ProfileToBytes(const ProfileRecord& record)
{
    ByteStream stream(ByteStream::kDefaultCapacity);
    AppendProfile(record, stream);
    const auto data = stream.Data();
    // Copied out because the stream and its buffer end with this function.
    return {data.begin(), data.end()};
}

int TakeProfile(ByteStream& stream, ProfileRecord& record)
{
    // Filled in a copy: a file that ends early must not leave half its fields behind.
    ProfileRecord taken = record;
    Reader reader{stream};
    // On failure the stream stays where the failed field left it. Bytes after the last field are
    // not examined.
    if (!VisitProfile(reader, taken)) return 0;
    // The copy started from record, so members the layout lacks, such as filePath, keep their
    // values.
    record = std::move(taken);
    return 1;
}

int WriteProfile(const ProfileRecord& record, const std::string& path)
{
    ByteStream stream(ByteStream::kDefaultCapacity);
    AppendProfile(record, stream);
    return stream.WriteToFile(path);
}

int ReadProfile(const std::string& path, ProfileRecord& record)
{
    ByteStream stream;
    if (stream.ReadFromFile(path) != 1) return 0;
    return TakeProfile(stream, record);
}

void EnsureFolder(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as existing.
    if (path.empty() || fs::exists(fs::symlink_status(path, ec))) return;
    std::string folder = path;
    const auto lastSlash = folder.rfind('/');
    const auto lastDot = folder.rfind('.');
    // A dot in the last component marks it as a file name: a/b.bin creates a, while a/b creates
    // both levels, and a.d/b is taken as a folder because its dot comes before the slash.
    if (lastDot != std::string::npos && (lastSlash == std::string::npos || lastDot > lastSlash)) {
        if (lastSlash == std::string::npos) return;  // a bare file name: nothing to create
        folder.resize(lastSlash);
    }
    // Empty for a file directly under the root, such as /b.bin.
    if (folder.empty()) return;
    fs::create_directories(folder, ec);
}

}  // namespace vx7
