// vx7ctl's profile commands as a user runs them: real files, the real emulator.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "sim_process.h"
#include "test_support.h"
#include "vx7/device/sim_transport.h"
#include "vx7/profiles/byte_stream.h"
#include "vx7/profiles/mouse_flows.h"
#include "vx7/profiles/profile_file.h"
#include "vx7/profiles/profile_store.h"
#include "vx7/profiles/program_paths.h"

namespace vx7 {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const std::string kCtl = std::string(VX7_BUILD_DIR) + "/opt/vx7/vx7ctl";

class CtlProfile : public ::testing::Test {
protected:
    test::ProgramResult Run(std::vector<std::string> args, std::vector<std::string> env = {})
    {
        args.insert(args.begin(), kCtl);
        env.push_back(sim_.EnvEntry());
        return test::RunProgram(args, env);
    }
    [[nodiscard]] std::string Data() const { return files_ / "data"; }

    // A profile unlike the defaults in every field the mouse carries.
    std::string MakeUnusualProfile()
    {
        ProfileRecord r = StartupProfile();
        r.name = u"Sniper \u00e9";
        r.onboardProfile = 0;
        r.cpiStepOff = {0, 255, 0, 255};
        r.cpiX = r.cpiY = {450, 900, 2400, 12000};
        r.cpiLedColour[1] = MakeColour(1, 2, 3);
        r.ledBrightness = 50;
        r.liftOffCode = kLiftOff3mm;
        r.smoothing = 1;
        r.setting88 = 200;
        r.buttons[3] = {3, 2, 1 | 4, 0x04};  // Ctrl+Alt+A
        r.buttons[4] = {4, 1, 255, 0};       // scroll down
        const std::string path = files_ / "unusual.profile";
        EXPECT_EQ(WriteProfile(r, path), 1);
        return path;
    }

    test::ScratchFolder files_;
    test::SimProcess sim_;
};

TEST_F(CtlProfile, NewWritesTheStartingProfileAndShowPrintsEveryField)
{
    const std::string file = files_ / "new.profile";
    auto r = Run({"profile", "new", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::ReadBytes(file), test::FromHex(test::kDefaultProfileHex));

    r = Run({"profile", "show", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("name: Default Profile\nonboardProfile: 0\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\ncpiLedColour: 1426685 8993591 394958 3767324\n"), std::string::npos);
    EXPECT_NE(r.out.find("\ncpiX: 400 800 1600 3200\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nbutton 5: kind 9 code 241 key 0\n"), std::string::npos);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 26 + 6);

    // --json prints the same object that export writes.
    auto json = Run({"profile", "show", file, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const std::string exported = files_ / "new.json";
    ASSERT_EQ(Run({"profile", "export", file, exported}).status, 0);
    EXPECT_EQ(Json::parse(json.out), Json::parse(test::ReadBytes(exported)));
}

TEST_F(CtlProfile, ExportThenImportGivesTheSameFileByteForByte)
{
    const std::string source = MakeUnusualProfile();
    const std::string json = files_ / "unusual.json";
    const std::string back = files_ / "back.profile";
    ASSERT_EQ(Run({"profile", "export", source, json}).status, 0);
    auto r = Run({"profile", "import", json, back});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::ReadBytes(back), test::ReadBytes(source));
}

TEST_F(CtlProfile, ImportRefusesABadObjectAndWritesNothing)
{
    const std::string source = MakeUnusualProfile();
    const std::string json = files_ / "unusual.json";
    ASSERT_EQ(Run({"profile", "export", source, json}).status, 0);
    Json object = Json::parse(test::ReadBytes(json));
    object["cpiX"][1] = 70000;
    test::WriteText(json, object.dump());

    const std::string out = files_ / "out.profile";
    test::WriteText(out, "previous");
    auto r = Run({"profile", "import", json, out});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("\"cpiX[1]\""), std::string::npos) << r.err;
    EXPECT_EQ(test::ReadBytes(out).size(), 8u);  // untouched
}

TEST_F(CtlProfile, FilesThatAreNotProfilesAreRefusedWithOneSentence)
{
    const std::string shortFile = files_ / "short.profile";
    test::WriteBytes(shortFile, {0xB1, 0x3C, 0x34, 0x01, 0x05});
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errPart;
    };
    const std::vector<Case> cases = {
        {{"profile", "show", shortFile}, 1, "is not a VX7 profile file"},
        {{"profile", "block", files_ / "missing.profile"}, 1, "Cannot open"},
        {{"profile", "import", files_ / "missing.json", files_ / "x.profile"}, 1, "Cannot open"},
        {{"apply", shortFile, "--data", Data()}, 1, "is not a VX7 profile file"},
        {{"profile", "new"}, 2, "vx7ctl:"},
        {{"profile"}, 2, "vx7ctl:"},
    };
    for (const Case& c : cases) {
        auto r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << ": " << r.err;
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
    }
    // A refused apply neither saves nor touches the mouse.
    EXPECT_FALSE(fs::exists(Data()));
}

TEST_F(CtlProfile, ApplyWritesTheBlockThatProfileBlockPredictsAndReadShowsIt)
{
    const std::string source = MakeUnusualProfile();
    const auto predicted = Run({"profile", "block", source});
    ASSERT_EQ(predicted.status, 0) << predicted.err;
    ASSERT_EQ(std::count(predicted.out.begin(), predicted.out.end(), '\n'), 64);

    auto r = Run({"apply", source, "--data", Data()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sim_.Ctl("dump-block"), predicted.out);

    // Saved as the program saves: exactly the profile file and the list.
    const std::string profiles = ProfileFolder(Data());
    EXPECT_EQ(test::FolderNames(profiles), test::Sorted({"Sniper \u00e9.profile", "pfList.dat"}));
    EXPECT_EQ(test::ReadBytes(profiles + "/Sniper \u00e9.profile"), test::ReadBytes(source));

    auto read = Run({"read", "--json", "--data", Data()});
    ASSERT_EQ(read.status, 0) << read.err;
    const Json shown = Json::parse(read.out);
    EXPECT_EQ(shown["profile"]["name"], "Sniper \u00e9");
    EXPECT_EQ(shown["cpi"][2], Json::parse(R"({"step":3,"value":2400,"enabled":true,)"
                                           R"("colour":"#430101"})"));
    EXPECT_EQ(shown["cpi"][3]["value"], 12000);
    EXPECT_EQ(shown["cpi"][1]["enabled"], false);
    EXPECT_EQ(shown["liftOff"], "3mm");
    EXPECT_EQ(shown["smoothing"], true);
    // The mouse holds the dimmed colour (1, 2, 3 at 50 % is 0, 0, 0).
    EXPECT_EQ(shown["cpi"][1]["colour"], "#000000");
    // Bindings as set's words (kind 2, Ctrl and Alt, usage 4; kind 1 code 255).
    EXPECT_EQ(shown["buttons"][3], Json::parse(R"({"button":4,"binding":"ctrl+alt+a",)"
                                               R"("caption":"Ctrl+Alt+A"})"));
    EXPECT_EQ(shown["buttons"][4]["binding"], "scroll-down");
    // The fields the mouse does not hold come from the saved file, as read prints them.
    const auto text = Run({"read", "--data", Data()});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("\nsetting88: 200\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\nledBrightness: 50\n"), std::string::npos) << text.out;

    // Without a file, apply writes the saved profile again.
    sim_.Ctl("unplug");
    sim_.Ctl("plug");
    r = Run({"apply", "--data", Data()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sim_.Ctl("dump-block"), predicted.out);
}

TEST_F(CtlProfile, ApplyWithoutAMouseStillSavesAndSaysSo)
{
    sim_.Ctl("unplug");
    const std::string source = MakeUnusualProfile();
    auto r = Run({"apply", source, "--data", Data()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vx7ctl: No VX7 mouse was found.\n");
    EXPECT_TRUE(fs::exists(ProfileFolder(Data()) + "/Sniper \u00e9.profile"));

    r = Run({"read", "--data", Data()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
}

TEST_F(CtlProfile, ReadShowsTheSavedProfileWithTheMouseOverIt)
{
    // The mouse is as it came; the saved profile has its own name and lighting bytes.
    ProfileRecord saved = StartupProfile();
    saved.name = u"Mine";
    saved.ledByte0 = 0x42;
    saved.cpiX[0] = 5000;
    ASSERT_EQ(SaveProfileFiles(saved, Data()), 1);
    auto r = Run({"read", "--data", Data()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("filePath: " + ProfileFolder(Data()) + "/Mine.profile\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\nname: Mine\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nledByte0: 66\n"), std::string::npos);
    // The CPI comes from the mouse, not the file.
    EXPECT_EQ(r.out.find("cpiX: 5000"), std::string::npos);
}

TEST_F(CtlProfile, ARelativeDataFolderIsSavedAsAFullPath)
{
    const fs::path before = fs::current_path();
    fs::current_path(files_.Path());
    auto r = Run({"apply", MakeUnusualProfile(), "--data", "rel/./data/"});
    fs::current_path(before);
    ASSERT_EQ(r.status, 0) << r.err;

    ProfileRecord loaded = StartupProfile();
    ASSERT_EQ(LoadSavedProfile(loaded, files_ / "rel/data"), 1);
    EXPECT_EQ(loaded.filePath, ProfileFolder(files_ / "rel/data") + "/Sniper \u00e9.profile");
}

TEST_F(CtlProfile, WithoutDataTheSettingsFileChoosesTheFolder)
{
    const std::string xdg = files_ / "xdg";
    fs::create_directories(xdg);
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    const std::string expected =
        ReadSettingsFile(std::string(VX7_BUILD_DIR) + "/opt/vx7/Resources/Config.ini").dataFolder;
    auto r = Run({"apply", MakeUnusualProfile()});
    ::unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(ProfileListPath(expected)));
}

// apply and reset at the same moment: the two saves take turns, so after every trial the list
// names a whole profile file and the folder holds just the two (a bounded count of trials; the
// saves used to meet in about two of five).
TEST_F(CtlProfile, ApplyAndResetAtOnceLeaveTheListAndTheFilesAgreeing)
{
    const std::string source = MakeUnusualProfile();
    for (int trial = 0; trial < 12; ++trial) {
        test::ProgramResult applied;
        test::ProgramResult reset;
        std::thread applying([&] { applied = Run({"apply", source, "--data", Data()}); });
        reset = Run({"reset", "--data", Data()});
        applying.join();
        // Either may find the mouse held by the other; neither may fail to save.
        for (const test::ProgramResult* r : {&applied, &reset})
            EXPECT_EQ(r->err.find("could not be saved"), std::string::npos) << r->err;
        ASSERT_EQ(test::StoreDisagreement(Data()), "") << "trial " << trial;
    }
}

// A save killed before any one of its steps (each open, rename and delete in the data folder,
// in turn): the list still names a whole profile file, the previous one while the new list is
// not in place; and the next save goes ahead (the killed writer's lock went with it).
TEST_F(CtlProfile, ASaveKilledAtAnyStepLeavesTheListNamingAWholeFile)
{
    ProfileRecord old = StartupProfile();
    old.name = u"Old";
    int steps = 0;
    for (int at = 1; at <= 60; ++at) {
        SCOPED_TRACE("killed at step " + std::to_string(at));
        const std::string data = files_ / ("data" + std::to_string(at));
        ASSERT_EQ(SaveProfileFiles(old, data), 1);
        const std::string oldFile = old.filePath;
        const std::vector<std::uint8_t> oldBytes = test::ReadBytes(oldFile);
        // Leftovers the save clears, so that its deletions are steps too.
        const std::string profiles = ProfileFolder(data);
        test::WriteText(profiles + "/.vx7-0123456789ab.tmp", "left by a crash");
        test::WriteText(profiles + "/stale.profile", "stale");

        test::FaultPlan plan{ModelDataFolder(data), at, test::FaultPlan::Action::kKill, "",
                             files_ / ("steps" + std::to_string(at))};
        const auto r = Run({"reset", "--data", data}, test::FaultEnv(plan));
        const std::vector<std::string> log = test::FaultLog(plan);
        if (r.status != -1) {
            // Fewer steps than `at`: the save ran whole.
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_LT(static_cast<int>(log.size()), at);
            steps = at - 1;
            break;
        }
        ASSERT_EQ(static_cast<int>(log.size()), at);
        SCOPED_TRACE("before " + log.back());
        ASSERT_EQ(test::StoreDisagreement(data, false), "");
        ProfileList list;
        ByteStream stream;
        ASSERT_EQ(stream.ReadFromFile(ProfileListPath(data)), 1);
        ASSERT_EQ(TakeProfileList(stream, list), 1);
        if (list.filePath == oldFile) {
            EXPECT_EQ(test::ReadBytes(oldFile), oldBytes);
        }

        ProfileRecord next = FactoryProfile();
        EXPECT_EQ(SaveProfileFiles(next, data), 1);
        EXPECT_EQ(test::StoreDisagreement(data), "");
    }
    // The lock, two temporary files, two renames, the folder's sync, three deletions at least.
    EXPECT_GE(steps, 9);
}

// The flows the windows call tell the user the same sentence as vx7ctl.
TEST(MouseFlows, FailuresCarryTheStepAndTheCause)
{
    test::SimProcess sim;
    SimTransport transport{sim.Socket()};
    FakeClock clock;
    HidChannel channel{transport, clock};
    ProfileRecord record;

    for (const char* fault : {"fail 3 crc", "fail 4 crc", "fail 5 crc", "fail 6 crc"})
        sim.Ctl(fault);
    FlowResult r = WriteBlockToMouse(channel, SettingsBlock{}, 0);
    EXPECT_EQ(r.status, FlowStatus::kFailed);
    EXPECT_EQ(r.message,
              "Writing the settings block failed: the mouse reported a CRC error 4 times.");

    sim.Ctl("fail 4 not-connected");
    r = ReadMouseIntoRecord(channel, record);
    EXPECT_EQ(r.status, FlowStatus::kFailed);
    EXPECT_EQ(r.message,
              "Reading the settings block failed: no reply (the mouse is not connected).");

    EXPECT_TRUE(ReadMouseIntoRecord(channel, record).Ok());
    sim.Ctl("unplug");
    r = WriteBlockToMouse(channel, SettingsBlock{}, 0);
    EXPECT_EQ(r.status, FlowStatus::kNoMouse);
    EXPECT_EQ(r.message, "No VX7 mouse is connected.");
}

}  // namespace
}  // namespace vx7
