// Both settings files, Config.ini and the update program's config.ini, read by the same rules:
// one table of texts, run through each file's own reader, from memory and from real files in
// each of the three encodings.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim_process.h"
#include "vx7/base/utf.h"
#include "vx7/profiles/program_paths.h"
#include "vx7/profiles/settings_file.h"
#include "vx7/updater/updater_config.h"

namespace vx7 {
namespace {

namespace fs = std::filesystem;

// One settings file as seen through its own reader: its section, the key the case is about,
// and how to get that key's value from file bytes.
struct Reader {
    const char* name;
    const char* section;
    const char* key;
    const char* other;  // a second key of the same section
    std::function<std::optional<std::string>(const std::string& bytes)> parse;
    std::function<std::optional<std::string>(const fs::path& file)> read;
};

std::optional<std::string> ConfigIniValue(const ProgramSettings& s)
{
    // "AutoStartAP" reads "0" when missing; the cases never write "0".
    if (s.autoStartAP == "0") return std::nullopt;
    return s.autoStartAP;
}

std::optional<std::string> UpdaterValue(const updater::UpdaterConfig& c)
{
    if (c.version.empty()) return std::nullopt;
    return c.version;
}

std::vector<Reader> Readers()
{
    return {
        {"Config.ini", "ConfigData", "AutoStartAP", "DataPath",
         [](const std::string& bytes) -> std::optional<std::string> {
             const SettingsValues v = ParseSettingsText(bytes, "/default");
             if (v.autoStartAP == "0") return std::nullopt;
             return v.autoStartAP;
         },
         [](const fs::path& file) { return ConfigIniValue(ReadSettingsFile(file.string())); }},
        {"config.ini", "VX7", "Version", "Name",
         [](const std::string& bytes) {
             updater::UpdaterConfig c;
             (void)updater::ParseUpdaterConfig(bytes, c);
             return UpdaterValue(c);
         },
         [](const fs::path& file) {
             // The update program's reader takes its folder and the fixed file name.
             updater::UpdaterConfig c;
             (void)updater::ReadUpdaterConfig(file.parent_path(), c);
             return UpdaterValue(c);
         }},
    };
}

// $S is the section's name, $K the key's, $O the other key's; $s and $k are the same names in
// lower and upper case.
std::string Fill(std::string text, const Reader& r)
{
    auto cased = [](std::string s, int (*f)(int)) {
        for (char& c : s) c = static_cast<char>(f(static_cast<unsigned char>(c)));
        return s;
    };
    const std::pair<const char*, std::string> marks[] = {
        {"$S", r.section},
        {"$K", r.key},
        {"$O", r.other},
        {"$s", cased(r.section, ::tolower)},
        {"$k", cased(r.key, ::toupper)},
    };
    for (const auto& [mark, with] : marks) {
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, 2, with);
    }
    return text;
}

std::string Utf16LeWithBom(const std::string& utf8)
{
    std::string out = "\xFF\xFE";
    std::u16string units;
    EXPECT_TRUE(Utf8ToUtf16(utf8, units));
    for (char16_t u : units) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

struct Case {
    const char* what;
    std::string text;
    std::optional<std::string> value;  // nullopt: the reader's default
};

std::vector<Case> Cases()
{
    const std::string wide = [] {
        std::string s;
        for (int i = 0; i < 200; ++i) s += "\U0001F5B1";  // two UTF-16 units each
        return s;
    }();
    std::string cutWide;
    for (int i = 0; i < 129; ++i) cutWide += "\U0001F5B1";
    return {
        {"plain", "[$S]\n$K=abc\n", "abc"},
        {"names in any case", "[$s]\n$k=x\n", "x"},
        {"blanks around key and value", "[$S]\n  \t$K \t=  v a l \t\r\n", "v a l"},
        {"CRLF and lone CR end lines", "[$S]\r\n$O=a\r$K=b\r\n", "b"},
        {"comment line", "; note\n[$S]\n;$K=no\n$K=yes\n", "yes"},
        {"no inline comment", "[$S]\n$K=a ; b # c\n", "a ; b # c"},
        {"no continuation line", "[$S]\n$K=first\n  second\n", "first"},
        {"indented line is a key of its own", "[$S]\n$O=x\n  $K=z\n", "z"},
        {"first key wins", "[$S]\n$K=one\n$K=two\n", "one"},
        {"first key wins across repeated sections", "[$S]\n$K=one\n[other]\n[$S]\n$K=two\n", "one"},
        {"double quotes removed", "[$S]\n$K=\"q ; v\"\n", "q ; v"},
        {"single quotes removed", "[$S]\n$K='q'\n", "q"},
        {"unmatched quote kept", "[$S]\n$K=\"q\n", "\"q"},
        {"value with '=' inside", "[$S]\n$K=a=b\n", "a=b"},
        {"other section ignored", "[other]\n$K=no\n", std::nullopt},
        {"key before any section ignored", "$K=no\n[$S]\n", std::nullopt},
        {"missing key", "[$S]\n$O=x\n", std::nullopt},
        {"empty file", "", std::nullopt},
        {"garbage", "\x01\x02 no structure\n[\n=\n", std::nullopt},
        {"long value cut at 259 units", "[$S]\n$K=" + std::string(400, 'x') + "\n",
         std::string(259, 'x')},
        {"259 units kept whole", "[$S]\n$K=" + std::string(259, 'x') + "\n", std::string(259, 'x')},
        // Far past every line buffer the old readers had, and no tail read as a key.
        {"long line, no tail key", "[$S]\n$K=" + std::string(10000, 'y') + "$O=x\n",
         std::string(259, 'y')},
        {"cut never splits a character", "[$S]\n$K=" + wide + "\n", cutWide},
        {"value up to a NUL", std::string("[$S]\n$K=ab\0cd\n", 14), "ab"},
    };
}

TEST(SettingsFiles, BothFilesFollowTheSameRules)
{
    for (const Reader& r : Readers()) {
        for (const Case& c : Cases()) {
            SCOPED_TRACE(std::string(r.name) + ": " + c.what);
            EXPECT_EQ(r.parse(Fill(c.text, r)), c.value);
        }
    }
}

TEST(SettingsFiles, FilesInEveryEncodingReadAlike)
{
    test::TempDir dir;
    const std::vector<std::pair<const char*, std::function<std::string(const std::string&)>>>
        encodings = {
            {"UTF-8", [](const std::string& t) { return t; }},
            {"UTF-8 with BOM", [](const std::string& t) { return "\xEF\xBB\xBF" + t; }},
            {"UTF-16LE with BOM", Utf16LeWithBom},
        };
    for (const Reader& r : Readers()) {
        const fs::path file = dir.Path() / r.name;
        for (const auto& [encoding, encode] : encodings) {
            for (const Case& c : Cases()) {
                SCOPED_TRACE(std::string(r.name) + ", " + encoding + ": " + c.what);
                std::ofstream(file, std::ios::binary | std::ios::trunc) << encode(Fill(c.text, r));
                EXPECT_EQ(r.read(file), c.value);
            }
        }
        // Non-ASCII text survives each encoding.
        for (const auto& [encoding, encode] : encodings) {
            SCOPED_TRACE(std::string(r.name) + ", " + encoding);
            std::ofstream(file, std::ios::binary | std::ios::trunc)
                << encode(Fill("[$S]\r\n$K=Grüße 1.10 \u6587\r\n", r));
            EXPECT_EQ(r.read(file), "Grüße 1.10 \u6587");
        }
    }
}

TEST(SettingsFiles, OnlyABoundedRegularFileIsRead)
{
    test::TempDir dir;
    const fs::path fifo = dir.Path() / "fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path big = dir.Path() / "big.ini";
    {
        std::ofstream out(big, std::ios::binary);
        out << "[VX7]\nVersion=1\n" << std::string(kMaxSettingsFileSize, ';');
    }
    const fs::path folder = dir.Path() / "folder.ini";
    fs::create_directory(folder);
    struct Refused {
        fs::path path;
        const char* problem;
    };
    // A FIFO without a writer would block a plain read for ever; /dev/zero never ends.
    const std::vector<Refused> refused = {
        {fifo, "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {folder, "is not a regular file"},
        {big, "is larger than 1024 KiB"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.path.string());
        const SettingsFileRead read = ReadSettingsFileText(r.path);
        EXPECT_EQ(read.status, SettingsFileStatus::Unreadable);
        EXPECT_EQ(read.problem, r.problem);
        EXPECT_FALSE(read.text.Value("VX7", "Version"));
    }
    EXPECT_EQ(ReadSettingsFileText(dir.Path() / "none.ini").status, SettingsFileStatus::Missing);

    // Through each file's reader: the defaults, and a sentence that says why.
    const ProgramSettings settings = ReadSettingsFile(fifo.string());
    EXPECT_EQ(settings.autoStartAP, "0");
    EXPECT_EQ(settings.problem, fifo.string() + " is not a regular file");
    EXPECT_TRUE(ReadSettingsFile((dir.Path() / "none.ini").string()).problem.empty());

    const fs::path updaterFolder = dir.Path() / "update";
    fs::create_directory(updaterFolder);
    ASSERT_EQ(::mkfifo((updaterFolder / "config.ini").c_str(), 0600), 0);
    updater::UpdaterConfig config;
    EXPECT_FALSE(updater::ReadUpdaterConfig(updaterFolder, config));
    EXPECT_EQ(config.problem, updater::ConfigProblem::UnreadableFile);
    EXPECT_EQ(updater::ConfigProblemText(config), "config.ini is not a regular file");
}

}  // namespace
}  // namespace vx7
