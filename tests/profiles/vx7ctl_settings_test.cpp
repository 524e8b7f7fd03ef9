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

// Runs the built vx7ctl program as a child process against an emulated mouse and checks what it
// did from the outside. Each test compares some of these: the emulator's dump of the settings
// block, the program's output and exit status, and the saved profile file. Expected blocks are
// made with the profile library from a decoded record, so no byte offsets appear here. Exit status
// 0 means done, 2 a refused command and 1 no mouse.
const std::string kCtl = std::string(VX7_BUILD_DIR) + "/opt/vx7/vx7ctl";

class CtlSettings : public ::testing::Test {
protected:
    // Takes the words by value, so putting the program's path in front leaves the caller's list as
    // it was; the refusal test still indexes its own words afterwards. The environment entry
    // points the child at this test's emulator.
    test::ProgramResult Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), kCtl);
        return test::RunProgram(args, {sim_.EnvEntry()});
    }
    // Decodes the emulator's current block over a startup record, so whatever BlockToProfile
    // leaves alone keeps its startup value.
    ProfileRecord MouseRecord()
    {
        const auto bytes = test::FromHex(sim_.Ctl("dump-block"));
        SettingsBlock block{};
        // ASSERT cannot be used in a function that returns a value, so a wrong size is recorded
        // and the copy below is held to the shorter length, leaving the rest of the block zero.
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
    // Starting from what the mouse holds means every setting the command does not name is expected
    // to stay unchanged.
    ProfileRecord expected = MouseRecord();
    // Steps count from 1 on the command line and from 0 in the record. The nearest multiple of 50
    // to 1634 is 1650, 16 away against 34 for 1600, and both axes get it.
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
    // Only a value that was altered on its way in earns a line; the changes stored as given print
    // nothing.
    EXPECT_EQ(r.out, "cpi 2: 1634 stored as 1650\n");

    // Comparing whole blocks also catches a byte changed outside the named settings.
    const SettingsBlock want = ProfileToBlock(expected);
    EXPECT_EQ(test::FromHex(sim_.Ctl("dump-block")),
              std::vector<std::uint8_t>(want.begin(), want.end()));

    // Saved like the window's Apply: the profile file holds the same settings.
    ProfileRecord saved = StartupProfile();
    ASSERT_EQ(LoadSavedProfile(saved, Data()), 1);
    EXPECT_EQ(ProfileToBlock(saved), want);

    r = Run({"show"});
    ASSERT_EQ(r.status, 0) << r.err;
    // A step that is off still shows its value, as step 4 does with 3200.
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
    // The array counts from 0, so index 3 is step 4. Comparing parsed objects ignores key order
    // and spacing but fails on a missing or extra key.
    EXPECT_EQ(json["cpi"][3], nlohmann::json::parse(
                                  R"({"step":4,"value":3200,"enabled":false,"colour":"#1c7c39"})"));
    EXPECT_EQ(json["buttons"][3]["binding"], "ctrl+a");
    EXPECT_EQ(json["buttons"][3]["caption"], "Ctrl+A");
}

TEST_F(CtlSettings, RefusedChangesWriteNothing)
{
    const std::string before = sim_.Ctl("dump-block");
    // The signed and space-led numbers are ones std::stoi would accept, so they pin down stricter
    // parsing. In the last case each change is fine alone, but together they would leave no step
    // on.
    const std::vector<std::vector<std::string>> refused = {
        {"button", "1", "disable"},
        {"button", "2", "scroll-up"},
        {"button", "3", "keyboard-key"},
        {"button", "6", "disable"},
        {"cpi", "5", "800"},
        {"cpi", "1", "fast"},
        {"cpi", "1", "-0"},
        {"cpi", "1", "+800"},
        {"cpi", "1", " 800"},
        {"cpi", "1", ""},
        {"button", "3", "middle-button"},
        {"button", "3", "browser-back"},
        {"button", "3", "up-arrow-"},
        {"button", "3", "ctrl+"},
        {"colour", "1", "reddish"},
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
        // words[0] is now "set", so these two name the case; an entry in the table therefore needs
        // at least two words.
        EXPECT_EQ(r.status, 2) << words[1] << " " << words[2] << ": " << r.err;
        EXPECT_NE(r.err.find("vx7ctl: "), std::string::npos);
        EXPECT_EQ(sim_.Ctl("dump-block"), before);
    }
}

// Each key word stores the usage of that key, and show names it by the same word.
TEST_F(CtlSettings, KeyWordsStoreTheirKeysAndShowReadsThemBack)
{
    struct Case {
        const char* words;
        ButtonBinding stored;  // kind, code, key of button 4
        const char* shown;
    };
    // The last number is the key's HID usage: F13 is 0x68, so F17 is 0x68 + 4 = 0x6C and F24 is
    // 0x68 + 11 = 0x73. In "ctrl++" the first plus joins and the second is the key, 0x2E, stored
    // without Shift.
    const Case cases[] = {
        {"f17", {3, 2, 0, 0x6C}, "F17"},
        {"shift+f13", {3, 2, modifier::kShift, 0x68}, "Shift+F13"},
        {"f24", {3, 2, 0, 0x73}, "F24"},
        {"clear", {3, 2, 0, 0x9C}, "CLEAR"},
        {"up-arrow", {3, 2, 0, 0x52}, "UP ARROW"},
        {"ctrl++", {3, 2, modifier::kCtrl, 0x2E}, "Ctrl++"},
        {"+", {3, 2, 0, 0x2E}, "+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        auto r = Run({"set", "button", "4", c.words, "--data", Data()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(MouseRecord().buttons[3], c.stored);
        r = Run({"show"});
        ASSERT_EQ(r.status, 0) << r.err;
        // The newlines on both sides make this match a whole line, so a caption with extra text
        // after it does not pass.
        EXPECT_NE(r.out.find(std::string("\nbutton 4: ") + c.shown + "\n"), std::string::npos)
            << r.out;
    }
    const auto r = Run({"set", "button", "4", "up-arrow-", "--data", Data()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.find("vx7ctl: \"up-arrow-\" is not a key name; the nearest word is "
                         "\"up-arrow\";"),
              0u)
        << r.err;
}

// Values past the field's range are held to it as the window's edit holds them, and said so.
TEST_F(CtlSettings, CpiValuesOutOfRangeAreHeldTo50And16000AndSaidSo)
{
    struct Case {
        std::string given;
        int stored;
    };
    // The large values sit past integer widths: 2147483648 is 2^31, and 4294967346 is 2^32 + 50,
    // which would pass for a valid 50 if cut to 32 bits.
    std::vector<Case> cases = {{"0", 50},
                               {"49", 50},
                               {"50", 50},
                               {"16000", 16000},
                               {"16024", 16000},
                               {"16025", 16000},
                               {"70000", 16000},
                               {"2147483648", 16000},
                               {"4294967346", 16000},
                               {"99999999999999999999999", 16000}};
    // Covers rounding near the 16-bit limit: 65525 is halfway to 65550, which would wrap to 14 in
    // 16 bits.
    for (int v = 65524; v <= 65536; ++v) cases.push_back({std::to_string(v), 16000});
    for (const Case& c : cases) {
        const auto r = Run({"set", "cpi", "2", c.given, "--data", Data()});
        ASSERT_EQ(r.status, 0) << c.given << ": " << r.err;
        EXPECT_EQ(r.out, c.given == std::to_string(c.stored) ? std::string()
                                                             : "cpi 2: " + c.given + " stored as " +
                                                                   std::to_string(c.stored) + "\n");
        EXPECT_EQ(MouseRecord().cpiX[1], c.stored) << c.given;
    }
}

TEST_F(CtlSettings, WithoutAMouseSetAndShowFail)
{
    // The emulator keeps running, so what fails is finding a mouse, not reaching the emulator.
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
