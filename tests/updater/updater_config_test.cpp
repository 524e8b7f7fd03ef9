// config.ini: which Name/Version pairs are usable, and how the file is read.

#include "vx7/updater/updater_config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "sim_process.h"
#include "vx7/base/program_folders.h"

namespace vx7::updater {
namespace {

struct PairCase {
    const char* name;
    const char* version;
    bool usable;
};

TEST(UpdaterConfigTest, VersionMustFollowAtLeastOneCharacterOfName)
{
    const PairCase cases[] = {
        {"fw_V1.10.bin", "V1.10", true},
        {"xV1.10", "V1.10", true},
        {"V1.10.bin", "V1.10", false},        // at position 0
        {"V1.10_V1.10.bin", "V1.10", false},  // only the first occurrence counts
        {"fw.bin", "V1.10", false},
        {"fw.bin", "", false},  // an empty version occurs at position 0
        {"", "V1.10", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VersionInName(c.name, c.version), c.usable) << c.name << " / " << c.version;
        UpdaterConfig config;
        const std::string text =
            std::string("[VX7]\nVersion=") + c.version + "\nName=" + c.name + "\n";
        EXPECT_EQ(ParseUpdaterConfig(text, config), c.usable) << text;
    }
}

TEST(UpdaterConfigTest, ReadsLikeTheProfileReader)
{
    UpdaterConfig config;
    // Section and keys in any case, blanks around '=', CRLF, a comment, other sections ignored.
    ASSERT_TRUE(
        ParseUpdaterConfig("; update settings\r\n[Other]\r\nName=nope\r\n[vx7]\r\n"
                           "  version =  V2.00 \r\nNAME=\"fw V2.00.bin\"\r\n",
                           config));
    EXPECT_EQ(config.version, "V2.00");
    EXPECT_EQ(config.name, "fw V2.00.bin");

    // The first occurrence of a key counts.
    ASSERT_TRUE(ParseUpdaterConfig("[VX7]\nVersion=1.1\nName=a1.1\nName=b2\n", config));
    EXPECT_EQ(config.name, "a1.1");

    EXPECT_FALSE(ParseUpdaterConfig("[VX8]\nVersion=1.1\nName=a1.1\n", config));
    EXPECT_EQ(config.problem, ConfigProblem::MissingVersion);
    EXPECT_FALSE(ParseUpdaterConfig("[VX7]\nVersion=1.1\n", config));
    EXPECT_EQ(config.problem, ConfigProblem::MissingName);
    EXPECT_FALSE(ParseUpdaterConfig("[VX7]\nVersion=1.1\nName=fw.bin\n", config));
    EXPECT_EQ(config.problem, ConfigProblem::VersionNotInName);
}

TEST(UpdaterConfigTest, TailOfAnOverlongLineIsNeverReadAsAKey)
{
    // Without care, the part of a long line beyond the parser's buffer reads as a line of its own.
    const std::string padding(400, 'a');
    UpdaterConfig config;
    EXPECT_FALSE(ParseUpdaterConfig("[VX7]\nName=x" + padding + "Version=1.1\n", config));
    EXPECT_EQ(config.problem, ConfigProblem::MissingVersion);

    ASSERT_TRUE(ParseUpdaterConfig("[VX7]\nVersion=1.1\nName=x1.1" + padding + "\n", config));
    EXPECT_LE(config.name.size(), kMaxValueChars);
    EXPECT_EQ(config.name.substr(0, 4), "x1.1");
}

TEST(UpdaterConfigTest, FileInTheFolder)
{
    vx7::test::TempDir dir;
    UpdaterConfig config;
    EXPECT_FALSE(ReadUpdaterConfig(dir.Path(), config));
    EXPECT_EQ(config.problem, ConfigProblem::MissingFile);

    std::ofstream(dir.Path() / "config.ini") << "[VX7]\nVersion=V1.10\nName=fw_V1.10.bin\n";
    ASSERT_TRUE(ReadUpdaterConfig(dir.Path(), config));
    EXPECT_EQ(config.version, "V1.10");
    EXPECT_EQ(ImagePath(dir.Path(), config.name), dir.Path().string() + "/fw_V1.10.bin");
}

TEST(UpdaterConfigTest, ImagePathStaysInsideTheFolder)
{
    // A name with a leading slash does not replace the folder as a path join would.
    EXPECT_EQ(ImagePath("/opt/vx7/u", "/etc/x1.1"), "/opt/vx7/u//etc/x1.1");
}

TEST(UpdaterConfigTest, UpdaterFolderIsBesideThisProgram)
{
    const auto exe = std::filesystem::canonical("/proc/self/exe");
    EXPECT_EQ(std::filesystem::path(GetProgramFolder()), exe.parent_path());
    EXPECT_EQ(UpdaterFolder(), exe.parent_path() / "VX7 Firmware Update Tool");
}

}  // namespace
}  // namespace vx7::updater
