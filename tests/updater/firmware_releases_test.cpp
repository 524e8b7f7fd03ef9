// Where firmware releases are found: the program's own folder (/etc/vx7 when installed) and the
// user's firmware folder, the newest usable one taken, and what is told when there is none.

#include "vx7/updater/firmware_releases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "procedure_fixture.h"
#include "release_versions.h"
#include "vx7/base/program_folders.h"

namespace vx7::updater::test {
namespace {

namespace fs = std::filesystem;

// Sets XDG_DATA_HOME for one test and puts the old value back.
class DataHome {
public:
    explicit DataHome(const fs::path& folder)
    {
        if (const char* old = std::getenv("XDG_DATA_HOME")) old_ = old;
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~DataHome()
    {
        if (old_)
            ::setenv("XDG_DATA_HOME", old_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

private:
    std::optional<std::string> old_;
};

// A release of `version` (e.g. "1.10") with a good image of `blocks` blocks.
void WriteRelease(const fs::path& folder, const std::string& version, int blocks = 1)
{
    fs::create_directories(folder);
    WriteFile(folder / "config.ini",
              "[VX7]\nVersion=" + version + "\nName=VX7_" + version + ".bin\n");
    WriteImageFile(folder / ("VX7_" + version + ".bin"),
                   PatternPayload(static_cast<std::size_t>(blocks) * kImageBlockSize));
}

class ReleaseSearchTest : public ::testing::Test {
protected:
    ReleaseLocations Locations() const
    {
        return {root.Path() / "etc", root.Path() / "user", "host"};
    }
    std::vector<std::string> Folders(const ReleaseSearch& search) const
    {
        std::vector<std::string> out;
        for (const auto& r : search.releases)
            out.push_back(fs::relative(r.folder, root.Path()).string());
        return out;
    }
    vx7::test::TempDir root;
};

TEST_F(ReleaseSearchTest, NewestUsableReleaseOfBothPlacesIsTaken)
{
    WriteRelease(root.Path() / "etc", "1.10");
    WriteRelease(root.Path() / "user" / "1.12", "1.12");
    WriteRelease(root.Path() / "user" / "1.11", "1.11");
    // Newer, but damaged: told in the list, never taken.
    WriteRelease(root.Path() / "user" / "2.00", "2.00");
    fs::resize_file(root.Path() / "user" / "2.00" / "VX7_2.00.bin", 100);
    // Not a release: no config.ini, or the installed template that names none.
    fs::create_directories(root.Path() / "user" / "empty");
    fs::create_directories(root.Path() / "user" / "template");
    WriteFile(root.Path() / "user" / "template" / "config.ini", "; commented example\n[VX7]\n");

    const ReleaseSearch search = FindReleases(Locations(), false);
    EXPECT_EQ(Folders(search),
              (std::vector<std::string>{"etc", "user/1.11", "user/1.12", "user/2.00"}));
    ASSERT_NE(search.Chosen(), nullptr);
    EXPECT_EQ(search.Chosen()->config.version, "1.12");
    EXPECT_EQ(search.Chosen()->firmwareNumber, 112);
    ASSERT_NE(search.FirstUnusable(), nullptr);
    EXPECT_EQ(search.FirstUnusable()->folder, root.Path() / "user" / "2.00");
}

TEST_F(ReleaseSearchTest, OwnFolderWinsAmongEqualsAndUserFolderItselfMayHoldOne)
{
    WriteRelease(root.Path() / "etc", "1.10");
    WriteRelease(root.Path() / "user", "1.10");
    const ReleaseSearch search = FindReleases(Locations(), false);
    ASSERT_EQ(search.releases.size(), 2u);
    EXPECT_EQ(search.Chosen()->folder, root.Path() / "etc");

    // The emulator's images are refused on a real mouse, so the next one is taken there.
    WriteRelease(root.Path() / "user" / "1.09", "1.09");
    auto payload = PatternPayload(kImageBlockSize);
    payload[0] = 'V', payload[1] = 'X', payload[2] = '7', payload[3] = 'F';
    WriteImageFile(root.Path() / "etc" / "VX7_1.10.bin", payload);
    WriteImageFile(root.Path() / "user" / "VX7_1.10.bin", payload);
    EXPECT_EQ(FindReleases(Locations(), true).Chosen()->config.version, "1.09");
}

// A release is only as good as the check after it: a Version the mouse cannot report would
// leave the update unable to tell whether the mouse runs it, so such a release is refused in
// one sentence and never chosen, however new it looks.
TEST_F(ReleaseSearchTest, VersionsTheMouseCannotReportAreRefused)
{
    for (const ReleaseVersion& v : ReleaseVersions()) {
        SCOPED_TRACE("[" + v.text + "]");
        EXPECT_EQ(ReportableFirmwareNumber(v.text), v.number);
        const fs::path folder = root.Path() / "release";
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Quoted, so that blanks at either end stay part of the value.
        WriteFile(folder / "config.ini",
                  "[VX7]\nVersion=\"" + v.text + "\"\nName=fw_" + v.text + ".bin\n");
        WriteImageFile(folder / ("fw_" + v.text + ".bin"), PatternPayload(kImageBlockSize));
        const FirmwareRelease release = CheckRelease(folder, false);
        EXPECT_EQ(release.config.version, v.text);
        if (v.number) {
            EXPECT_EQ(release.state, ReleaseState::Usable) << release.problem;
            EXPECT_EQ(release.firmwareNumber, v.number);
        } else {
            EXPECT_EQ(release.state, ReleaseState::ConfigUnusable);
            EXPECT_EQ(release.config.problem, ConfigProblem::VersionNotReportable);
            EXPECT_EQ(release.problem,
                      UnreportableVersionSentence((folder / "config.ini").string(), v.text));
            EXPECT_EQ(release.image, nullptr);
        }
    }

    // Beside a good release, a "newer" one with such a Version is listed as unusable only.
    WriteRelease(root.Path() / "etc", "1.10");
    WriteRelease(root.Path() / "user" / "1.20a", "1.20a");
    const ReleaseSearch search = FindReleases(Locations(), false);
    ASSERT_NE(search.Chosen(), nullptr);
    EXPECT_EQ(search.Chosen()->config.version, "1.10");
    ASSERT_NE(search.FirstUnusable(), nullptr);
    EXPECT_EQ(search.FirstUnusable()->folder, root.Path() / "user" / "1.20a");
}

TEST_F(ReleaseSearchTest, NothingFoundTellsWhereToPutOne)
{
    fs::create_directories(root.Path() / "etc");
    WriteFile(root.Path() / "etc" / "config.ini", "; the installed template\n[VX7]\n");
    const ReleaseSearch search = FindReleases(Locations(), false);
    EXPECT_TRUE(search.releases.empty());
    EXPECT_EQ(search.Chosen(), nullptr);
    EXPECT_EQ(search.FirstUnusable(), nullptr);
    EXPECT_EQ(NoReleaseText("/home/u/.local/share/vx7/firmware", "www.quorvex.com"),
              "No firmware release is installed: download one from "
              "https://www.quorvex.com/downloads and add it with \"vx7ctl firmware add FOLDER\", "
              "which copies it into /home/u/.local/share/vx7/firmware.");
}

TEST_F(ReleaseSearchTest, InstalledProgramLooksInEtcAndTheUsersDataFolder)
{
    DataHome home(root.Path());
    const ReleaseLocations installed = DefaultReleaseLocations("/opt/vx7/VX7 Firmware Update Tool");
    EXPECT_EQ(installed.own, "/etc/vx7");
    EXPECT_EQ(installed.user, root.Path() / "vx7" / "firmware");

    // A build tree keeps its release and its settings beside the programs.
    const fs::path updater = root.Path() / "opt" / "vx7" / "VX7 Firmware Update Tool";
    fs::create_directories(root.Path() / "opt" / "vx7" / "Resources");
    WriteFile(root.Path() / "opt" / "vx7" / "Resources" / "Config.ini",
              "[ConfigData]\nSupportHost=support.example.com\n");
    const ReleaseLocations build = DefaultReleaseLocations(updater);
    EXPECT_EQ(build.own, updater);
    EXPECT_EQ(build.supportHost, "support.example.com");
}

// With nothing anywhere the window says where to put a release, shows the mouse's version and
// offers Close alone.
TEST_F(ProcedureTest, NoReleaseAnywhereIsToldWithTheMousesVersion)
{
    const fs::path user = dir.Path() / "user";
    FirmwareUpdater searching(channel, view, ReleaseLocations{dir.Path() / "etc", user, "host"});
    EXPECT_EQ(searching.PrepareUpdate(), PrepareOutcome::NoRelease);
    const std::string sentence = NoReleaseText(user, "host");
    EXPECT_EQ(searching.Problem(), sentence);
    EXPECT_EQ(trace.Only("view "),
              (std::vector<std::string>{"view update hidden", "view cancel on",
                                        "view message " + sentence, "view current 1.09"}));
    EXPECT_EQ(searching.RunUpdate(), -1);

    // A release added to the user's folder is found by the next start, and updates.
    WriteRelease(user / "1.10", "1.10", 2);
    trace.Clear();
    FirmwareUpdater next(channel, view, ReleaseLocations{dir.Path() / "etc", user, "host"});
    ASSERT_EQ(next.PrepareUpdate(), PrepareOutcome::Ready);
    EXPECT_EQ(next.ReleaseFolder(), user / "1.10");
    EXPECT_TRUE(Saw("view latest 1.10"));
    EXPECT_EQ(next.RunUpdate(), 1);
    EXPECT_EQ(mouse.Sent(0x06).size(), 2u);
}

}  // namespace
}  // namespace vx7::updater::test
