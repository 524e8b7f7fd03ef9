#include "vx7/profiles/program_paths.h"

#include <ini.h>
#include <pwd.h>
#include <unistd.h>
#include <utf8.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "vx7/profiles/byte_stream.h"

namespace vx7 {
namespace {

namespace fs = std::filesystem;

// Long enough for a 259-unit path of three-byte characters and its key.
constexpr int kMaxLine = 4096;

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y)) return false;
    }
    return true;
}

// Cut to kMaxSettingUnits UTF-16 units without splitting a character.
std::string CutToSettingLength(std::string value)
{
    if (!utf8::is_valid(value.begin(), value.end())) {
        if (value.size() > kMaxSettingUnits) value.resize(kMaxSettingUnits);
        return value;
    }
    std::size_t units = 0;
    auto it = value.begin();
    while (it != value.end()) {
        auto next = it;
        const auto cp = utf8::unchecked::next(next);
        const std::size_t width = cp > 0xFFFF ? 2 : 1;
        if (units + width > kMaxSettingUnits) break;
        units += width;
        it = next;
    }
    value.erase(it, value.end());
    return value;
}

// A value written in matching quotes stands for the text inside them.
std::string Unquote(std::string value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

struct TextSource {
    const char* next;
    std::size_t left;
};

// Hands inih one line at a time; a line too long for its buffer is cut and its rest dropped,
// so the rest is never read as a line of its own.
char* ReadLine(char* out, int room, void* user)
{
    auto* source = static_cast<TextSource*>(user);
    if (source->left == 0 || room < 3) return nullptr;
    const auto* end = static_cast<const char*>(std::memchr(source->next, '\n', source->left));
    const std::size_t lineLength =
        end ? static_cast<std::size_t>(end - source->next) : source->left;
    const std::size_t kept = std::min(lineLength, static_cast<std::size_t>(room - 2));
    std::memcpy(out, source->next, kept);
    out[kept] = '\n';
    out[kept + 1] = '\0';
    const std::size_t consumed = end ? lineLength + 1 : lineLength;
    source->next += consumed;
    source->left -= consumed;
    return out;
}

struct Found {
    SettingsValues values;
    bool dataPath = false;
    bool autoStart = false;
    bool supportHost = false;
};

void TakeValue(Found& found, std::string_view section, std::string_view name, const char* value)
{
    if (!EqualsIgnoringCase(section, kSettingsSection) || value == nullptr) return;
    // The first occurrence of a key counts.
    auto take = [&](bool& seen, std::string& into) {
        if (seen) return;
        seen = true;
        into = CutToSettingLength(Unquote(value));
    };
    if (EqualsIgnoringCase(name, kDataPathKey)) take(found.dataPath, found.values.dataPath);
    if (EqualsIgnoringCase(name, kAutoStartKey)) take(found.autoStart, found.values.autoStartAP);
    if (EqualsIgnoringCase(name, kSupportHostKey)) {
        take(found.supportHost, found.values.supportHost);
    }
}

// Called from C: nothing may be thrown through it.
int OnValue(void* user, const char* section, const char* name, const char* value)
{
    try {
        TakeValue(*static_cast<Found*>(user), section, name, value);
        return 1;
    } catch (...) {
        return 0;
    }
}

std::mutex& IniOptionsLock()
{
    static std::mutex lock;
    return lock;
}

// inih's options are process-wide: they are set for the parse and put back afterwards. Values
// keep a ';' inside them and lines never continue, as in the Windows profile files this file
// format comes from.
class IniOptions {
public:
    IniOptions()
        : guard_(IniOptionsLock()),
          maxLine_(ini_max_line),
          inlineComments_(ini_allow_inline_comments),
          multiline_(ini_allow_multiline)
    {
        ini_max_line = kMaxLine;
        ini_allow_inline_comments = false;
        ini_allow_multiline = false;
    }
    ~IniOptions()
    {
        ini_max_line = maxLine_;
        ini_allow_inline_comments = inlineComments_;
        ini_allow_multiline = multiline_;
    }
    IniOptions(const IniOptions&) = delete;
    IniOptions& operator=(const IniOptions&) = delete;

private:
    std::lock_guard<std::mutex> guard_;
    int maxLine_;
    bool inlineComments_;
    bool multiline_;
};

bool IsHostName(std::string_view host)
{
    if (host.empty()) return false;
    const auto colon = host.find(':');
    const std::string_view name = host.substr(0, colon);
    if (name.empty()) return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
    }
    if (colon != std::string_view::npos) {
        const std::string_view port = host.substr(colon + 1);
        if (port.empty() || port.size() > 5) return false;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        }
    }
    return true;
}

// As a find-first on the exact text: a trailing separator or an empty text finds nothing.
bool NamesSomething(const std::string& path)
{
    if (path.empty() || path.back() == '/') return false;
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
        result != nullptr && result->pw_dir != nullptr) {
        return result->pw_dir;
    }
    return {};
}

}  // namespace

std::string GetProgramFolder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

std::string GetAppDataFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    return home + "/.local/share";
}

std::string ResourceFolder(std::string_view programFolder)
{
    return std::string(programFolder) + std::string(kResourcesSubfolder);
}

std::string SettingsFilePath(std::string_view programFolder)
{
    return std::string(programFolder) + std::string(kSettingsFileSubpath);
}

std::string FirmwareUpdateProgramPath(std::string_view programFolder)
{
    return std::string(programFolder) + std::string(kUpdaterSubpath);
}

SettingsValues ParseSettingsText(std::string_view text, std::string_view dataPathDefault)
{
    Found found;
    found.values.dataPath = std::string(dataPathDefault);
    TextSource source{text.data(), text.size()};
    {
        IniOptions options;
        (void)ini_parse_stream(&ReadLine, &source, &OnValue, &found);
    }
    if (!IsHostName(found.values.supportHost)) {
        found.values.supportHost = std::string(kDefaultSupportHost);
    }
    return found.values;
}

ProgramSettings ReadSettingsFile()
{
    return ReadSettingsFile(SettingsFilePath(GetProgramFolder()));
}

ProgramSettings ReadSettingsFile(const std::string& settingsFilePath)
{
    const std::string appData = GetAppDataFolder();
    std::string text;
    ByteStream file;
    if (file.ReadFromFile(settingsFilePath) == 1) {
        const auto data = file.Data();
        text.assign(data.begin(), data.end());
    }
    const SettingsValues values = ParseSettingsText(text, appData);

    ProgramSettings settings;
    settings.settingsFilePath = settingsFilePath;
    settings.autoStartAP = values.autoStartAP;
    settings.supportHost = values.supportHost;
    settings.dataFolder = NamesSomething(values.dataPath) ? values.dataPath : appData;
    settings.configuredDataFolder = settings.dataFolder;
    return settings;
}

}  // namespace vx7
