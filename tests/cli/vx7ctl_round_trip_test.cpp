// Show and set agree on everything the mouse can hold, through the real programs and emulator:
// for each shown field of the block and a table of its values, show prints what the mouse holds
// (marking what the window would correct), its lines and JSON words fed back to set leave the
// block byte for byte, and set changes only what it names.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "json_schema_check.h"
#include "sim_process.h"
#include "vx7/base/little_endian.h"
#include "vx7/profiles/actions.h"
#include "vx7/profiles/profile_store.h"
#include "vx7/profiles/settings_block.h"

namespace vx7 {
namespace {

using namespace block_layout;

const std::string kCtl = std::string(VX7_BUILD_DIR) + "/opt/vx7/vx7ctl";
const std::string kSchema = std::string(VX7_SOURCE_DIR) + "/docs/vx7ctl-settings.schema.json";

class RoundTrip : public ::testing::Test {
protected:
    test::ProgramResult Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), kCtl);
        return test::RunProgram(args, {sim_.EnvEntry()});
    }
    test::ProgramResult Set(std::vector<std::string> words)
    {
        words.insert(words.begin(), "set");
        words.insert(words.end(), {"--data", Data()});
        return Run(words);
    }
    std::string Data() const { return (sim_.Dir() / "data").string(); }
    std::vector<std::uint8_t> MouseBlock()
    {
        std::vector<std::uint8_t> bytes;
        std::istringstream in(sim_.Ctl("dump-block"));
        for (std::string word; in >> word;)
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(word, nullptr, 16)));
        return bytes;
    }
    // Puts the block on the mouse byte for byte, past every rule of set and the window.
    void PutOnMouse(const SettingsBlock& block)
    {
        const auto file = sim_.Dir() / "block.bin";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(block.data()), block.size());
        const auto r = Run({"block", "write", file.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(MouseBlock(), std::vector<std::uint8_t>(block.begin(), block.end()));
    }
    bool MatchesSchema(const std::string& json, std::string& why)
    {
        return test::MatchesJsonSchema(kSchema, sim_.Dir(), json, why);
    }

    test::SimProcess sim_;
};

void PutCpi(SettingsBlock& block, std::size_t step, std::uint16_t x, std::uint16_t y)
{
    PutLe16(block, kCpiSteps[step] + kCpiXInStep, x);
    PutLe16(block, kCpiSteps[step] + kCpiYInStep, y);
}

// Button b's entry: kind, code, then the bytes after them as the entry holds them.
void PutBinding(SettingsBlock& block, std::size_t b, std::uint8_t kind, std::uint8_t code,
                std::vector<std::uint8_t> rest = {})
{
    const std::size_t at = kBindings + b * kBindingSize;
    block[at + kKindInBinding] = kind;
    block[at + kCodeInBinding] = code;
    for (std::size_t i = 0; i < rest.size(); ++i) block[at + kKeyInBinding + i] = rest[i];
}

struct Case {
    std::string field;  // one value per field in a block
    std::function<void(SettingsBlock&)> put;
    std::string line;  // the line show prints for the field
};

const std::array<std::string, kCpiStepCount> kColours{"#fdc415", "#373b89", "#ce0606", "#1c7c39"};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    // CPI on steps 1, 2 and 4 in turn; step 3 carries the states.
    const std::array<std::size_t, 3> cpiSteps{0, 1, 3};
    const auto cpi = [&](std::uint16_t x, std::uint16_t y, const std::string& mark) {
        const std::size_t s = cpiSteps[cases.size() % cpiSteps.size()];
        cases.push_back({"cpi " + std::to_string(s), [=](SettingsBlock& b) { PutCpi(b, s, x, y); },
                         "cpi " + std::to_string(s + 1) + ": " + std::to_string(x) + " on " +
                             kColours[s] + mark});
    };
    cpi(0, 0, "  # the window stores 50");
    cpi(49, 49, "  # the window stores 50");
    cpi(50, 50, "");
    cpi(401, 401, "  # the window stores 400");
    cpi(16000, 16000, "");
    cpi(16050, 16050, "  # the window stores 16000");
    cpi(32767, 32767, "  # the window stores 16000");
    cpi(32768, 32768, "  # the window shows -32768 and stores 50");
    cpi(65535, 65535, "  # the window shows -1 and stores 50");
    cpi(800, 1600, "  # Y is 1600; the window stores 800 for both");
    cpi(65535, 400, "  # Y is 400; the window shows -1 and stores 50 for both");

    const auto step = [&](std::uint8_t byte, const std::string& line) {
        cases.push_back({"step", [=](SettingsBlock& b) { b[kCpiSteps[2]] = byte; }, line});
    };
    step(0, "cpi 3: 1600 on #ce0606");
    step(255, "cpi 3: 1600 off #ce0606");
    step(1, "cpi 3: 1600 code 1 #ce0606  # the window stores the step as on or off");
    step(128, "cpi 3: 1600 code 128 #ce0606  # the window stores the step as on or off");

    const auto smoothing = [&](std::uint8_t byte, const std::string& line) {
        cases.push_back({"smoothing", [=](SettingsBlock& b) { b[kSmoothing] = byte; }, line});
    };
    smoothing(0, "smoothing: off");
    smoothing(1, "smoothing: on");
    smoothing(2, "smoothing: code 2  # the window stores on");
    smoothing(255, "smoothing: code 255  # the window stores on");

    const auto liftOff = [&](std::uint8_t code, const std::string& line) {
        cases.push_back({"lift-off", [=](SettingsBlock& b) { b[kLiftOffCode] = code; }, line});
    };
    liftOff(kLiftOff2mm, "lift-off: 2mm");
    liftOff(kLiftOff3mm, "lift-off: 3mm");
    liftOff(0, "lift-off: code 0  # the window keeps the distance it shows");
    liftOff(200, "lift-off: code 200  # the window keeps the distance it shows");

    // Every kind the block carries, and kinds it does not, with what follows them in the
    // entry; on buttons 3 to 5 in turn, and the fixed buttons 1 and 2.
    const std::string cannot = "  # the window cannot show this binding and does not keep it";
    const std::string left = "  # the window shows Left click and stores that";
    std::size_t freeRow = 0;
    const auto binding = [&](std::uint8_t kind, std::uint8_t code, std::vector<std::uint8_t> rest,
                             const std::string& shown, std::optional<std::size_t> fixed = {}) {
        const std::size_t b = fixed ? *fixed : 2 + freeRow++ % 3;
        cases.push_back({"button " + std::to_string(b),
                         [=](SettingsBlock& block) { PutBinding(block, b, kind, code, rest); },
                         "button " + std::to_string(b + 1) + ": " + shown});
    };
    binding(0, 16, {}, "IE Forward");
    binding(0, 0, {}, "kind 0 code 0" + left);
    binding(0, 4, {0x55, 0x66}, "Middle click");  // key bytes of no key binding
    binding(1, 255, {}, "Scroll Down");
    binding(1, 7, {}, "kind 1 code 7" + left);
    binding(2, modifier::kCtrl, {0x04, 0x00}, "Ctrl+A");
    binding(2, modifier::kShift, {0x00, 0x00}, "Shift");
    binding(2, modifier::kShift, {0xF4, 0x00}, "Shift");
    binding(2, 0, {0xFF, 0x03}, "kind 2 code 0 key 1023" + cannot);
    binding(2, 0x30, {0x04, 0x00}, "kind 2 code 48 key 4" + cannot);
    binding(9, 241, {}, "kind 9 code 241" + cannot);
    binding(255, 255, {}, "Disable button");
    binding(255, 0, {}, "kind 255 code 0  # the window shows Disable button and stores that");
    binding(3, 5, {0x12, 0x34, 0x56, 0x78, 0x0E}, "kind 3 code 5" + cannot);
    binding(7, 33, {}, "kind 7 code 33" + left);
    binding(8, 0, {}, "kind 8 code 0" + cannot);
    binding(12, 200, {}, "kind 12 code 200" + cannot);
    binding(254, 254, {}, "kind 254 code 254" + left);
    binding(1, 1, {}, "Scroll Up  # the window stores Left click", 0);
    binding(0, 2, {}, "Right click  # the window stores Left click", 0);
    binding(7, 2, {}, "kind 7 code 2  # the window stores Right click", 1);
    binding(2, modifier::kAlt, {0x3A, 0x00}, "Alt+F1  # the window stores Right click", 1);
    return cases;
}

// The cases in as few blocks as hold them: one value of each field per block.
std::vector<std::vector<Case>> Rounds()
{
    std::vector<std::vector<Case>> rounds;
    for (const Case& c : Cases()) {
        auto round = std::find_if(rounds.begin(), rounds.end(), [&](const auto& r) {
            return std::none_of(r.begin(), r.end(),
                                [&](const Case& in) { return in.field == c.field; });
        });
        if (round == rounds.end()) round = rounds.insert(rounds.end(), std::vector<Case>{});
        round->push_back(c);
    }
    return rounds;
}

TEST_F(RoundTrip, ShowsLinesAndJsonOfEveryValueFedBackToSetLeaveTheBlockAsItWas)
{
    for (const std::vector<Case>& round : Rounds()) {
        SettingsBlock block = DefaultSettingsBlock();
        std::size_t marks = 0;
        for (const Case& c : round) {
            c.put(block);
            marks += c.line.find("  # ") != std::string::npos ? 1 : 0;
        }
        PutOnMouse(block);
        const auto before = MouseBlock();

        const auto shown = Run({"show"});
        ASSERT_EQ(shown.status, 0) << shown.err;
        SCOPED_TRACE(shown.out);
        for (const Case& c : round)
            EXPECT_NE(("\n" + shown.out).find("\n" + c.line + "\n"), std::string::npos) << c.line;
        // The lines of the fields left at their defaults have no mark.
        EXPECT_EQ(static_cast<std::size_t>(std::count(shown.out.begin(), shown.out.end(), '#')),
                  kCpiStepCount + marks);

        // All lines in one argument, each line an argument, and the words one by one.
        auto r = Set({shown.out});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(MouseBlock(), before);
        std::vector<std::string> lines;
        std::vector<std::string> words;
        std::istringstream split(shown.out);
        for (std::string line; std::getline(split, line);) {
            lines.push_back(line);
            std::istringstream lineWords(line);
            for (std::string word; lineWords >> word;) words.push_back(word);
        }
        r = Set(lines);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(MouseBlock(), before);
        r = Set(words);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(MouseBlock(), before);

        // JSON: the numbers the mouse holds, the schema's shape, and set's words.
        const auto json = Run({"show", "--json"});
        ASSERT_EQ(json.status, 0) << json.err;
        std::string why;
        EXPECT_TRUE(MatchesSchema(json.out, why)) << why;
        const auto parsed = nlohmann::json::parse(json.out);
        for (std::size_t s = 0; s < kCpiStepCount; ++s)
            EXPECT_EQ(parsed["cpi"][s]["value"], GetLe16(block, kCpiSteps[s] + kCpiXInStep));
        std::vector<std::string> bindings;
        for (int b = 2; b < 5; ++b) {
            bindings.insert(bindings.end(), {"button", std::to_string(b + 1),
                                             parsed["buttons"][b]["binding"].get<std::string>()});
        }
        r = Set(bindings);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(MouseBlock(), before);
    }
}

// read --json gives the mouse's numbers unsigned, with the window's note, in the schema's shape.
TEST_F(RoundTrip, ReadJsonGivesTheCpiTheMouseHoldsUnsigned)
{
    SettingsBlock block = DefaultSettingsBlock();
    PutCpi(block, 0, 65535, 65535);
    PutCpi(block, 1, 32768, 32768);
    PutCpi(block, 2, 16050, 16050);
    PutOnMouse(block);
    const auto r = Run({"read", "--json", "--data", Data()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string why;
    EXPECT_TRUE(MatchesSchema(r.out, why)) << why;
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["cpi"][0]["value"], 65535);
    EXPECT_EQ(json["cpi"][0]["note"], "the window shows -1 and stores 50");
    EXPECT_EQ(json["cpi"][1]["value"], 32768);
    EXPECT_EQ(json["cpi"][2]["value"], 16050);
    EXPECT_EQ(json["cpi"][2]["note"], "the window stores 16000");
    EXPECT_FALSE(json["cpi"][3].contains("note"));
}

// Set writes what it names and leaves every other byte as the mouse holds it: a colour is not
// dimmed again by a saved profile's brightness, a kind the record cannot take stays, and a
// value the window would correct is not corrected unasked.
TEST_F(RoundTrip, SetChangesWhatItNamesAndNothingElse)
{
    ProfileRecord saved = StartupProfile();
    saved.ledBrightness = 25;
    ASSERT_EQ(SaveProfileFiles(saved, Data()), 1);
    SettingsBlock block = DefaultSettingsBlock();
    PutCpi(block, 0, 49, 49);
    block[kSmoothing] = 2;
    PutBinding(block, 3, 7, 33, {0x12, 0x34});
    block[700] = 0xA5;
    PutOnMouse(block);

    auto r = Set({"cpi", "2", "1200", "button", "5", "ctrl+c"});
    ASSERT_EQ(r.status, 0) << r.err;
    SettingsBlock want = block;
    PutCpi(want, 1, 1200, 1200);
    PutBinding(want, 4, action_kind::kKeyboardKey, modifier::kCtrl, {0x06, 0x00});
    EXPECT_EQ(MouseBlock(), std::vector<std::uint8_t>(want.begin(), want.end()));

    // A new colour is dimmed as the window's Apply dims it; the others stay.
    r = Set({"colour", "2", "#ffffff"});
    ASSERT_EQ(r.status, 0) << r.err;
    want[kCpiLedEntries[1]] = want[kCpiLedEntries[1] + 2] = 33;
    want[kCpiLedEntries[1] + 1] = 25;
    EXPECT_EQ(MouseBlock(), std::vector<std::uint8_t>(want.begin(), want.end()));

    // Button 1 takes another binding only as the mouse holds it.
    r = Set({"button 1: Scroll Up"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "vx7ctl: buttons 1 and 2 stay left and right click; button takes 3, 4 or 5.\n");
    EXPECT_EQ(MouseBlock(), std::vector<std::uint8_t>(want.begin(), want.end()));
}

}  // namespace
}  // namespace vx7
