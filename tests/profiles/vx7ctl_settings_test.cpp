// vx7ctl show and set against the real emulator: each change lands in the block where the
// profile library puts it, and a refused change writes nothing.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sim_process.h"
#include "test_support.h"
#include "vx7/profiles/actions.h"
#include "vx7/profiles/profile_store.h"
#include "vx7/profiles/settings_block.h"

namespace vx7 {
namespace {

const std::string kCtl = std::string(VX7_BUILD_DIR) + "/opt/vx7/vx7ctl";

class CtlSettings : public ::testing::Test {
protected:
    test::ProgramResult Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), kCtl);
        return test::RunProgram(args, {sim_.EnvEntry()});
    }
    ProfileRecord MouseRecord()
    {
        const auto bytes = test::FromHex(sim_.Ctl("dump-block"));
        SettingsBlock block{};
        EXPECT_EQ(bytes.size(), block.size());
        std::copy_n(bytes.begin(), std::min(bytes.size(), block.size()), block.begin());
        ProfileRecord record = StartupProfile();
        BlockToProfile(block, record);
        return record;
    }
    std::string Data() const { return files_ / "data"; }

    test::ScratchFolder files_;
    test::SimProcess sim_;
};

TEST_F(CtlSettings, SetWritesEachChangeWhereTheProfileLibraryPutsItAndShowReadsItBack)
{
    ProfileRecord expected = MouseRecord();
    expected.cpiX[1] = expected.cpiY[1] = 1650;
    expected.cpiStepOff[3] = kCpiStepOff;
    expected.cpiLedColour[0] = MakeColour(0xFF, 0, 0x80);
    expected.liftOffCode = kLiftOff3mm;
    expected.smoothing = 1;
    expected.buttons[2] = {2, 1, 1, 0};                   // scroll up
    expected.buttons[3] = {3, 2, modifier::kCtrl, 0x04};  // Ctrl+A
    expected.buttons[4] = {4, 255, 255, 0};               // disabled

    auto r = Run({"set",    "cpi",     "2",         "1634",     "cpi-step", "4",         "off",
                  "colour", "1",       "#ff0080",   "lift-off", "3mm",      "smoothing", "on",
                  "button", "3",       "scroll-up", "button",   "4",        "ctrl+a",    "button",
                  "5",      "disable", "--data",    Data()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "cpi 2: 1634 stored as 1650\n");

    const SettingsBlock want = ProfileToBlock(expected);
    EXPECT_EQ(test::FromHex(sim_.Ctl("dump-block")),
              std::vector<std::uint8_t>(want.begin(), want.end()));

    // Saved like the window's Apply: the profile file holds the same settings.
    ProfileRecord saved = StartupProfile();
    ASSERT_EQ(LoadSavedProfile(saved, Data()), 1);
    EXPECT_EQ(ProfileToBlock(saved), want);

    r = Run({"show"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "cpi 1: 400 on #ff0080\n"
              "cpi 2: 1650 on #373b89\n"
              "cpi 3: 1600 on #ce0606\n"
              "cpi 4: 3200 off #1c7c39\n"
              "lift-off: 3mm\n"
              "smoothing: on\n"
              "button 1: Left click\n"
              "button 2: Right click\n"
              "button 3: Scroll Up\n"
              "button 4: Ctrl+A\n"
              "button 5: Disable button\n");
    r = Run({"show", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["cpi"][3], nlohmann::json::parse(
                                  R"({"step":4,"value":3200,"enabled":false,"colour":"#1c7c39"})"));
    EXPECT_EQ(json["buttons"][3]["binding"], "Ctrl+A");
}

TEST_F(CtlSettings, RefusedChangesWriteNothing)
{
    const std::string before = sim_.Ctl("dump-block");
    const std::vector<std::vector<std::string>> refused = {
        {"button", "1", "disable"},
        {"button", "2", "scroll-up"},
        {"button", "3", "keyboard-key"},
        {"button", "6", "disable"},
        {"cpi", "5", "800"},
        {"cpi", "1", "fast"},
        {"cpi", "1", "70000"},
        {"colour", "1", "red"},
        {"lift-off", "1mm"},
        {"smoothing", "maybe"},
        {"cpi", "1", "800", "speed", "9"},  // one bad change refuses the whole set
        {"cpi-step", "1", "off", "cpi-step", "2", "off", "cpi-step", "3", "off", "cpi-step", "4",
         "off"},
    };
    for (auto words : refused) {
        words.insert(words.begin(), "set");
        words.insert(words.end(), {"--data", Data()});
        const auto r = Run(words);
        EXPECT_EQ(r.status, 2) << words[1] << " " << words[2] << ": " << r.err;
        EXPECT_NE(r.err.find("vx7ctl: "), std::string::npos);
        EXPECT_EQ(sim_.Ctl("dump-block"), before);
    }
}

TEST_F(CtlSettings, WithoutAMouseSetAndShowFail)
{
    sim_.Ctl("unplug");
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"show"}, {"set", "smoothing", "on", "--data", Data()}}) {
        const auto r = Run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "vx7ctl: No VX7 mouse was found.\n");
    }
}

}  // namespace
}  // namespace vx7
