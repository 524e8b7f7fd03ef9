/*
 * Reads an INI-style settings file into a flat list of section, key and value entries.
 * ReadSettingsFileText loads the bytes and reports whether the file was missing, unreadable or
 * fine; Parse decodes them to UTF-8 and splits them into lines, and Value then searches the
 * entries. Malformed lines are skipped without an error, so only problems with the file itself
 * reach the caller. The text stays empty unless the whole read succeeds, and lookups then find
 * nothing.
 */
#include "vx7/profiles/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utf8.h>

#include <cerrno>
#include <cstring>

#include "vx7/base/utf.h"

namespace vx7 {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Folds only ASCII letters, so the result doesn't depend on the locale; other bytes must match
// exactly.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Text is handed out through 260-unit buffers that end at the first NUL.
std::string_view UpToNul(std::string_view s)
{
    // With no NUL, find gives npos and substr returns the whole text.
    return s.substr(0, s.find('\0'));
}

// Strips one matching pair only: "'a'" in double quotes keeps its single quotes, and a lone quote
// character stays as it is.
std::string_view Unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// At most kMaxSettingValueUnits UTF-16 units, never cutting a character. Bytes that are not
// UTF-8 count one unit each.
std::string CutValue(std::string_view value)
{
    std::size_t units = 0;
    auto it = value.begin();
    while (it != value.end()) {
        auto next = it;
        std::size_t width = 1;
        try {
            const auto cp = utf8::next(next, value.end());
            // Characters above U+FFFF take a surrogate pair in UTF-16. With one unit left, such a
            // character is dropped whole.
            width = cp > 0xFFFF ? 2 : 1;
        } catch (const utf8::exception&) {
            // Steps over just the one bad byte, so decoding picks up again at the next.
            next = it + 1;
        }
        if (units + width > kMaxSettingValueUnits) break;
        units += width;
        it = next;
    }
    return std::string(value.begin(), it);
}

// strerror's text, to stand inside a sentence.
std::string SystemText(int err)
{
    std::string text = std::strerror(err);
    // Lowers the first letter, so "No such file" reads "no such file", but leaves a text that
    // opens with two capitals alone, as that may be an abbreviation.
    if (text.size() > 1 && text[0] >= 'A' && text[0] <= 'Z' && !(text[1] >= 'A' && text[1] <= 'Z'))
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

}  // namespace

// Returns UTF-8 for text marked as UTF-8 or little-endian UTF-16. Without a mark the bytes pass
// through unchanged, valid UTF-8 or not.
std::string DecodeSettingsText(std::string_view bytes)
{
    if (bytes.starts_with(kUtf8Bom)) return std::string(bytes.substr(kUtf8Bom.size()));
    if (bytes.starts_with(kUtf16LeBom)) {
        bytes.remove_prefix(kUtf16LeBom.size());
        // Halving drops an odd last byte: five bytes after the mark give two units.
        std::u16string units(bytes.size() / 2, u'\0');
        for (std::size_t i = 0; i < units.size(); ++i) {
            units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                             static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
        }
        return Utf16ToUtf8Lossy(units);
    }
    return std::string(bytes);
}

SettingsFileText SettingsFileText::Parse(std::string_view bytes)
{
    SettingsFileText out;
    const std::string text = DecodeSettingsText(bytes);
    std::string_view rest = text;
    std::optional<std::string> section;  // lines before the first section belong to none
    while (!rest.empty()) {
        // "\r\n", "\n" and a lone "\r" each end a line.
        const std::size_t end = rest.find_first_of("\r\n");
        std::string_view line = Trim(rest.substr(0, end));
        if (end == std::string_view::npos) {
            rest = {};
        } else {
            // "\r\n" has to go as one ending, and the size check keeps a "\r" at the very end from
            // reading past the text.
            const bool crlf = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
            rest.remove_prefix(end + (crlf ? 2 : 1));
        }
        if (line.empty() || line.front() == ';') continue;
        // A "[" line without a "]" isn't a section; it falls through and may still count as a key
        // if it holds "=".
        if (line.front() == '[') {
            // The last bracket closes the name, so "[a]b] x" names the section "a]b". Blanks
            // inside the brackets are kept.
            const std::size_t close = line.rfind(']');
            if (close != std::string_view::npos) {
                section = std::string(UpToNul(line.substr(1, close - 1)));
                continue;
            }
        }
        const std::size_t eq = line.find('=');
        if (!section || eq == std::string_view::npos) continue;
        const std::string_view key = UpToNul(Trim(line.substr(0, eq)));
        // Trimming comes before unquoting, so blanks inside quotes survive: key = " a " gives " a
        // ". A ";" after the value is part of it.
        const std::string_view value = UpToNul(Unquote(Trim(line.substr(eq + 1))));
        out.entries_.push_back(Entry{*section, std::string(key), CutValue(value)});
    }
    return out;
}

// The first match in file order wins, so later duplicates are ignored. Sections that appear twice
// act as one.
std::optional<std::string> SettingsFileText::Value(std::string_view section,
                                                   std::string_view key) const
{
    for (const Entry& e : entries_) {
        if (SameName(e.section, section) && SameName(e.key, key)) return e.value;
    }
    return std::nullopt;
}

SettingsFileRead ReadSettingsFileText(const std::string& path)
{
    SettingsFileRead result;
    auto unreadable = [&](std::string problem) {
        result.status = SettingsFileStatus::Unreadable;
        result.problem = std::move(problem);
        return result;
    };
    // Non-blocking, so that opening a FIFO without a writer returns at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return result;  // Missing
        return unreadable("cannot be opened: " + SystemText(errno));
    }
    // Closes the descriptor on every return below. The errno text is built before this runs, so
    // close can't change it.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return unreadable("cannot be read: " + SystemText(errno));
    if (!S_ISREG(info.st_mode)) return unreadable("is not a regular file");
    // Checked before the buffer is allocated, so the size of the file can't force a huge
    // allocation.
    if (info.st_size > kMaxSettingsFileSize)
        return unreadable("is larger than " + std::to_string(kMaxSettingsFileSize / 1024) + " KiB");
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t got = 0;
    // read may return less than asked, so it repeats until the size seen by fstat is reached.
    // Anything appended after that isn't read.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return unreadable("cannot be read: " + SystemText(errno));
        }
        if (n == 0) break;  // it shrank while we read
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    result.status = SettingsFileStatus::Ok;
    result.text = SettingsFileText::Parse(bytes);
    return result;
}

}  // namespace vx7
