/*
 * Checks where the programs look for their own files, the user's data and the settings, and how
 * the settings file is read. Tests that depend on an environment variable change it through a
 * guard object that restores it. The settings tests point the application data folder at a scratch
 * folder, so a fallback can be recognised by its path; they write a real file, read it through
 * ReadSettingsFile and compare the resulting fields.
 */
#include "vx7/profiles/program_paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace vx7 {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;
using test::WriteText;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        // The old value is copied, since the setenv below may invalidate the pointer from getenv.
        // An empty optional records that the variable was not set, which differs from being set to
        // empty text.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv()
    {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would put the old value back a second time, possibly over a later change.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Just the pointer is kept, so the name must outlive the object, as string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ProgramPaths, ProgramFolderIsTheExecutablesOwnFolder)
{
    const fs::path exe = fs::canonical("/proc/self/exe");
    EXPECT_EQ(GetProgramFolder(), exe.parent_path().string());

    // Not the working folder.
    ScratchFolder elsewhere;
    const fs::path before = fs::current_path();
    fs::current_path(elsewhere.Path());
    EXPECT_EQ(GetProgramFolder(), exe.parent_path().string());
    // The check above is an EXPECT so that this line is reached even after a mismatch; the working
    // folder has to leave elsewhere before that object goes out of scope.
    fs::current_path(before);

    // The installed programs read what an administrator edits from /etc/vx7; a build tree or
    // a copy elsewhere reads its settings beside the programs.
    EXPECT_EQ(SettingsFilePath("/opt/vx7"), "/etc/vx7/Config.ini");
    // The whole path has to match: this one also ends in /opt/vx7 but does not count as installed.
    EXPECT_EQ(SettingsFilePath("/work/build/opt/vx7"), "/work/build/opt/vx7/Resources/Config.ini");
    EXPECT_EQ(UpdaterSettingsFolder("/opt/vx7/VX7 Firmware Update Tool"), "/etc/vx7");
    EXPECT_EQ(UpdaterSettingsFolder("/work/build/opt/vx7/VX7 Firmware Update Tool"),
              "/work/build/opt/vx7/VX7 Firmware Update Tool");
    EXPECT_EQ(ResourceFolder("/opt/vx7"), "/opt/vx7/Resources");
    EXPECT_EQ(FirmwareUpdateProgramPath("/opt/vx7"),
              "/opt/vx7/VX7 Firmware Update Tool/vx7-firmware-update");
}

TEST(ProgramPaths, AppDataFolderFollowsXdg)
{
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data");
        EXPECT_EQ(GetAppDataFolder(), "/xdg/data");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", "/home/someone");
        EXPECT_EQ(GetAppDataFolder(), "/home/someone/.local/share");
    }
    {
        // Relative or empty values are to be ignored.
        ScopedEnv home("HOME", "/home/someone");
        for (const char* value : {"", "relative/dir"}) {
            ScopedEnv xdg("XDG_DATA_HOME", value);
            EXPECT_EQ(GetAppDataFolder(), "/home/someone/.local/share") << value;
        }
    }
}

class SettingsFile : public ::testing::Test {
protected:
    SettingsFile() : xdg_("XDG_DATA_HOME", appData_.Path().c_str()) {}

    ProgramSettings Read(const std::string& text)
    {
        const std::string path = program_ / "Config.ini";
        WriteText(path, text);
        return ReadSettingsFile(path);
    }

    ScratchFolder appData_;
    ScratchFolder program_;
    ScratchFolder data_;
    // Must stay declared after appData_: members are built in declaration order, and the
    // constructor passes appData_'s path to this one. On destruction the variable is then restored
    // first.
    ScopedEnv xdg_;
};

TEST_F(SettingsFile, AnExistingDataPathIsUsed)
{
    const ProgramSettings s = Read("[ConfigData]\nDataPath=" + data_.Path() + "\nAutoStartAP=1\n");
    EXPECT_EQ(s.dataFolder, data_.Path());
    EXPECT_EQ(s.configuredDataFolder, data_.Path());
    EXPECT_EQ(s.autoStartAP, "1");
    EXPECT_EQ(s.settingsFilePath, program_ / "Config.ini");
    EXPECT_EQ(s.supportHost, "www.quorvex.com");
}

TEST_F(SettingsFile, DataPathsThatNameNothingFallBackToAppData)
{
    // The last value names an existing folder; its trailing slash alone is enough for the
    // fallback.
    const std::vector<std::string> values = {
        data_ / "missing", "",
        data_.Path() + "/",  // written with a trailing separator
    };
    for (const std::string& value : values) {
        const ProgramSettings s = Read("[ConfigData]\nDataPath=" + value + "\n");
        EXPECT_EQ(s.dataFolder, appData_.Path()) << value;
        EXPECT_EQ(s.configuredDataFolder, appData_.Path()) << value;
    }
}

TEST_F(SettingsFile, MissingFileSectionOrKeyGiveTheDefaults)
{
    // The second text has the right keys under the wrong section, and the last ends in a section
    // header that is never closed. The empty text is a file without content; a file that does not
    // exist is tried separately below.
    const std::vector<std::string> texts = {
        "",
        "[Other]\nDataPath=" + data_.Path() + "\nAutoStartAP=1\n",
        "[ConfigData]\nSomething=else\n",
        "garbage without structure\n\x01\x02\n[",
    };
    for (const std::string& text : texts) {
        const ProgramSettings s = Read(text);
        EXPECT_EQ(s.dataFolder, appData_.Path()) << text;
        EXPECT_EQ(s.autoStartAP, "0") << text;
    }
    const ProgramSettings none = ReadSettingsFile(program_ / "no-such.ini");
    EXPECT_EQ(none.dataFolder, appData_.Path());
    EXPECT_EQ(none.autoStartAP, "0");
    EXPECT_EQ(none.supportHost, "www.quorvex.com");
}

TEST_F(SettingsFile, ReadsLikeAWindowsProfileFile)
{
    // Names are case-blind, blanks around values go, quotes around a value go, a ';' inside
    // a value stays, the first of two equal keys counts.
    const std::string folder = data_ / "my ;data";
    // The folder has to exist, or the result would be the fallback and would say nothing about how
    // the quotes and the ';' were read.
    fs::create_directories(folder);
    const ProgramSettings s = Read("; comment\r\n[configdata]\r\n  dataPATH =  \"" + folder +
                                   "\"  \r\nAUTOSTARTAP= yes ; no\r\nAutoStartAP=later\r\n");
    EXPECT_EQ(s.dataFolder, folder);
    EXPECT_EQ(s.autoStartAP, "yes ; no");
}

TEST_F(SettingsFile, LongValuesAreCutAt259Units)
{
    // A folder name longer than any ordinary line buffer still reads whole.
    std::string deep = data_.Path();
    while (deep.size() < 250) deep += "/abcdefghij";
    fs::create_directories(deep);
    // Steps of 11 characters from at most 249 can reach 260, one over the limit, so the length is
    // checked before the test relies on it.
    ASSERT_LE(deep.size(), 259u);
    EXPECT_EQ(Read("[ConfigData]\nDataPath=" + deep + "\n").dataFolder, deep);

    const std::string tooLong(400, 'x');
    EXPECT_EQ(Read("[ConfigData]\nAutoStartAP=" + tooLong + "\n").autoStartAP,
              std::string(259, 'x'));
    // Counted in UTF-16 units: a character outside the basic plane takes two.
    std::string wide;
    for (int i = 0; i < 200; ++i) wide += "\U0001F5B1";
    // The 200 characters make 400 units. Of 259 units, 258 hold 129 whole pairs and half a pair is
    // not kept, which leaves 129 characters of 4 bytes each in UTF-8.
    const std::string cut = Read("[ConfigData]\nAutoStartAP=" + wide + "\n").autoStartAP;
    EXPECT_EQ(cut.size(), 129u * 4u);

    // A line beyond every buffer is cut, and its rest is not read as a line of its own.
    const std::string huge =
        "[ConfigData]\nAutoStartAP=" + std::string(10000, 'y') + "DataPath=" + data_.Path() + "\n";
    const ProgramSettings s = Read(huge);
    EXPECT_EQ(s.autoStartAP, std::string(259, 'y'));
    EXPECT_EQ(s.dataFolder, appData_.Path());
}

TEST_F(SettingsFile, SupportHostMustBeAHostName)
{
    struct Case {
        std::string value;
        std::string host;
    };
    // A host name with an optional numeric port is accepted. A path or query, a user part, a
    // scheme, an empty value or a port with a letter in it gives the default host.
    const std::vector<Case> cases = {
        {"support.example.com", "support.example.com"},
        {"localhost:8080", "localhost:8080"},
        {"evil.example/phish?", "www.quorvex.com"},
        {"user@evil.example", "www.quorvex.com"},
        {"https://x.example", "www.quorvex.com"},
        {"", "www.quorvex.com"},
        {"host:99999x", "www.quorvex.com"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read("[ConfigData]\nSupportHost=" + c.value + "\n").supportHost, c.host)
            << c.value;
    }
}

}  // namespace
}  // namespace vx7
