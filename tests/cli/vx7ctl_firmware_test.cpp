// vx7ctl's firmware releases as a user meets them: added without root to the data folder,
// listed, the newest one written to the emulated mouse, the same version refused without
// --force, and the sentences when there is no mouse or no release.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "sim_process.h"
#include "vx7/updater/firmware_image.h"

namespace vx7 {
namespace {

namespace fs = std::filesystem;

const std::string kCtl = std::string(VX7_BUILD_DIR) + "/opt/vx7/vx7ctl";

void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A release for the emulator: its marker and version number lead the payload, so the mouse
// reports that version once updated.
void WriteEmulatorRelease(const fs::path& folder, const std::string& version, std::uint16_t number)
{
    fs::create_directories(folder);
    std::vector<std::uint8_t> payload(3 * kImageBlockSize);
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 7);
    payload[0] = 'V', payload[1] = 'X', payload[2] = '7', payload[3] = 'F';
    payload[4] = number & 0xFF;
    payload[5] = number >> 8;
    std::vector<std::uint8_t> file;
    ASSERT_EQ(updater::BuildFirmwareImageFile(payload, "VX7", file), updater::PackError::None);
    Write(folder / ("VX7_" + version + ".bin"), file);
    std::ofstream(folder / "config.ini")
        << "[VX7]\nVersion=" << version << "\nName=VX7_" << version << ".bin\n";
}

class FirmwareReleaseCtlTest : public ::testing::Test {
protected:
    test::ProgramResult Run(std::vector<std::string> args, const std::string& program = kCtl)
    {
        args.insert(args.begin(), program);
        return test::RunProgram(args, {sim.EnvEntry(), "XDG_DATA_HOME=" + Data().string()}, 120);
    }
    fs::path Data() const { return dir.Path() / "data"; }
    fs::path Firmware() const { return Data() / "vx7" / "firmware"; }

    test::TempDir dir;
    test::SimProcess sim;
};

TEST_F(FirmwareReleaseCtlTest, AddedReleaseIsListedWrittenAndNotRewrittenWithoutForce)
{
    ASSERT_TRUE(sim.Running());
    (void)sim.Ctl("restart-delay 100");
    WriteEmulatorRelease(dir.Path() / "download", "1.11", 0x0111);

    const auto add = Run({"firmware", "add", (dir.Path() / "download").string()});
    ASSERT_EQ(add.status, 0) << add.err;
    EXPECT_EQ(add.out, "Added firmware 1.11 in " + (Firmware() / "1.11").string() + ".\n");
    EXPECT_TRUE(fs::is_regular_file(Firmware() / "1.11" / "VX7_1.11.bin"));

    // The build tree's demo release (1.10) and the added one; the newer is used.
    const auto list = Run({"firmware", "list"});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("* 1.11     " + (Firmware() / "1.11").string() + " (VX7_1.11.bin)\n"),
              std::string::npos)
        << list.out;
    EXPECT_NE(list.out.find("  1.10     "), std::string::npos) << list.out;

    const auto update = Run({"firmware", "update"});
    ASSERT_EQ(update.status, 0) << update.err;
    EXPECT_NE(update.out.find("with the release in " + (Firmware() / "1.11").string()),
              std::string::npos)
        << update.out;
    EXPECT_EQ(Run({"info"}).out, "V1.11\n");

    // The same version again: refused, the mouse untouched.
    const std::string stats = sim.Ctl("flash-stats");
    const auto again = Run({"firmware", "update"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err,
              "vx7ctl: The mouse already runs firmware 1.11; add --force to write it again.\n");
    EXPECT_EQ(sim.Ctl("flash-stats"), stats);

    const auto forced = Run({"firmware", "update", "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(sim.Ctl("flash-stats"), stats);
}

TEST_F(FirmwareReleaseCtlTest, AddRefusesWhatIsNotAUsableRelease)
{
    WriteEmulatorRelease(dir.Path() / "broken", "1.11", 0x0111);
    fs::resize_file(dir.Path() / "broken" / "VX7_1.11.bin", 1000);
    const auto broken = Run({"firmware", "add", (dir.Path() / "broken").string()});
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err, "vx7ctl: The firmware file " +
                              (dir.Path() / "broken" / "VX7_1.11.bin").string() +
                              " cannot be used: its checksum does not match its contents, so it "
                              "is damaged or incomplete.\n");
    const auto image = Run({"firmware", "add", (dir.Path() / "broken" / "VX7_1.11.bin").string()});
    EXPECT_EQ(image.status, 2);
    const auto missing = Run({"firmware", "add", (dir.Path() / "nothing").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(fs::exists(Firmware() / "1.11"));
}

// A Version the mouse cannot report is refused by add and by check, whole folder or its
// config.ini, in the same one sentence; nothing is added. A good one checks whole.
TEST_F(FirmwareReleaseCtlTest, AddAndCheckRefuseAVersionTheMouseCannotReport)
{
    for (const std::string version : {"1.10a", "1.10-beta", "1.1.0", "1.1", "01.10"}) {
        SCOPED_TRACE(version);
        const fs::path folder = dir.Path() / ("download-" + version);
        WriteEmulatorRelease(folder, version, 0x0110);
        const std::string sentence =
            "vx7ctl: The firmware settings file " + (folder / "config.ini").string() +
            " cannot be used: its Version \"" + version +
            "\" is not a version number the mouse can report, such as 1.10 or V1.10.\n";
        const auto add = Run({"firmware", "add", folder.string()});
        EXPECT_EQ(add.status, 1);
        EXPECT_EQ(add.err, sentence);
        for (const fs::path& checked : {folder, folder / "config.ini"}) {
            const auto check = Run({"firmware", "check", checked.string()});
            EXPECT_EQ(check.status, 1) << checked;
            EXPECT_EQ(check.err, sentence);
        }
    }
    EXPECT_FALSE(fs::exists(Firmware()));

    WriteEmulatorRelease(dir.Path() / "good", "V1.10", 0x0110);
    const auto check = Run({"firmware", "check", (dir.Path() / "good").string()});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out.substr(0, check.out.find('\n')), "version: V1.10");
    EXPECT_NE(check.out.find("blocks: 3\n"), std::string::npos) << check.out;
}

// The release changed between its check and its copy: the image, or config.ini, is swapped for
// a damaged one just before the copy opens it (the shim counts the opens of a clean run first,
// and swaps before the last, the copy's). The copy is what is checked, so nothing damaged is
// kept, and the refusal names the source's file.
TEST_F(FirmwareReleaseCtlTest, AReleaseDamagedAfterItsCheckIsNotKept)
{
    struct Case {
        std::string file;
        std::function<void(const fs::path& damaged)> damage;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"VX7_1.11.bin",
         [](const fs::path& damaged) {
             std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(static_cast<std::streamoff>(updater::image_header::kSize + 100));
             f.put('\x5A');
         },
         "The firmware file {} cannot be used: its checksum does not match its contents, so it "
         "is damaged or incomplete."},
        {"config.ini",
         [](const fs::path& damaged) { std::ofstream(damaged) << "[VX7]\nVersion=1.11\n"; },
         "The firmware settings file {} cannot be used: it has no Name in its [VX7] section."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path root = dir.Path() / ("swap-" + c.file);
        const fs::path source = root / "download";
        WriteEmulatorRelease(source, "1.11", 0x0111);
        const fs::path damaged = root / "damaged";
        fs::copy_file(source / c.file, damaged);
        c.damage(damaged);

        test::FaultPlan plan{(source / c.file).string(), 0, test::FaultPlan::Action::kSwap,
                             damaged.string(), (root / "clean.log").string()};
        std::vector<std::string> env = test::FaultEnv(plan);
        env.push_back("XDG_DATA_HOME=" + (root / "clean-data").string());
        const auto clean = test::RunProgram({kCtl, "firmware", "add", source.string()}, env);
        ASSERT_EQ(clean.status, 0) << clean.err;
        const auto opens = static_cast<int>(test::FaultLog(plan).size());
        ASSERT_GE(opens, 2);

        plan.at = opens;
        plan.log = (root / "swap.log").string();
        env = test::FaultEnv(plan);
        env.push_back("XDG_DATA_HOME=" + (root / "data").string());
        const auto swapped = test::RunProgram({kCtl, "firmware", "add", source.string()}, env);
        const std::vector<std::string> log = test::FaultLog(plan);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), std::to_string(opens) + " swapped " + (source / c.file).string());

        std::string reason = c.reason;
        reason.replace(reason.find("{}"), 2, (source / c.file).string());
        EXPECT_EQ(swapped.status, 1) << swapped.out;
        EXPECT_EQ(swapped.err, "vx7ctl: " + reason + "\n");
        EXPECT_EQ(swapped.out, "");
        // Nothing kept, nothing left half-way.
        const fs::path firmware = root / "data" / "vx7" / "firmware";
        EXPECT_TRUE(!fs::exists(firmware) || fs::is_empty(firmware));
    }
}

// A copy of vx7ctl in a folder of its own: no release beside it, none in the data folder.
TEST_F(FirmwareReleaseCtlTest, NoReleaseAnywhereIsOneSentenceAndStatusOne)
{
    ASSERT_TRUE(sim.Running());
    const fs::path programs = dir.Path() / "opt" / "vx7";
    fs::create_directories(programs);
    fs::copy_file(kCtl, programs / "vx7ctl");
    const auto r = Run({"firmware", "update"}, (programs / "vx7ctl").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "vx7ctl: No firmware release is installed: download one from "
              "https://www.quorvex.com/downloads and add it with \"vx7ctl firmware add "
              "FOLDER\", which copies it into " +
                  Firmware().string() + ".\n");
    EXPECT_EQ(sim.Ctl("flash-stats"), "begins=0 writes=0 reads=0 finishes=0 firmware=valid");
}

TEST(FirmwareCtlTest, MissingEmulatorSocketIsNamed)
{
    test::TempDir dir;
    const std::string socket = (dir.Path() / "nobody.sock").string();
    const auto r = test::RunProgram({kCtl, "firmware", "update"}, {"VX7_HID_SIMULATOR=" + socket});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vx7ctl: No VX7 mouse was found: the emulator's socket " + socket +
                         " (VX7_HID_SIMULATOR) does not exist.\n");
}

}  // namespace
}  // namespace vx7
