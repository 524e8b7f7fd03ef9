// vx7ctl's commands as a user runs them against the real emulator: one line per mouse and a
// choice between two, show's words taken back by set, colours and names, reset as the window's
// Default, the JSON shape against its schema, and the did-you-mean of mistyped words.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "json_schema_check.h"
#include "sim_process.h"
#include "vx7/base/clock.h"
#include "vx7/device/sim_transport.h"
#include "vx7/profiles/actions.h"
#include "vx7/profiles/profile_store.h"
#include "vx7/profiles/settings_block.h"
#include "vx7/profiles/settings_words.h"
#include "vx7/session/mouse_session.h"

namespace vx7 {
namespace {

namespace fs = std::filesystem;

// Runs the built vx7ctl as a child process against simulated mice and checks its exit status, its
// two output streams and the settings block on the mouse. The fixture owns one simulator; Run
// passes its address to the program in an environment entry, and MouseBlock asks the simulator
// itself, so a check of the block does not rest on the program's own report. Expected blocks are
// either read before a command that must change nothing, or built in process from a ProfileRecord.
// The statuses tell failures apart: 1 when the mouse asked for is not there, 2 when the command
// line cannot be carried out as typed.
const std::string kCtl = std::string(VX7_BUILD_DIR) + "/opt/vx7/vx7ctl";
const std::string kSchema = std::string(VX7_SOURCE_DIR) + "/docs/vx7ctl-settings.schema.json";

// Reads hex words parted by any whitespace, so line ends in a dump do not matter: "0a 1f" gives 10
// and 31. std::stoi throws on a word that does not start as a hex number, which fails the test.
std::vector<std::uint8_t> FromHex(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(word, nullptr, 16)));
    return bytes;
}

// Gives a block the type MouseBlock returns, so that EXPECT_EQ can compare the two and print their
// bytes.
std::vector<std::uint8_t> Bytes(const SettingsBlock& block)
{
    return {block.begin(), block.end()};
}

// What set's own word stores for the button (0-based).
ButtonBinding Bound(int button, const std::string& word)
{
    ButtonBinding binding{};
    // The word does not say which button it is for, so the index goes in here: 2 stands for the
    // button numbered 3.
    binding.button = static_cast<std::uint8_t>(button);
    std::string error;
    // EXPECT and not ASSERT, because the ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(ParseBindingWords(word, binding, error)) << error;
    return binding;
}

// gtest builds a new fixture for each test, so every test has its own simulator and no change
// carries over to the next.
class Ctl : public ::testing::Test {
protected:
    // An empty `env` means the fixture's own mouse; a test with several mice passes an entry that
    // names their sockets.
    test::ProgramResult Run(std::vector<std::string> args, const std::string& env = {})
    {
        args.insert(args.begin(), kCtl);
        return test::RunProgram(args, {env.empty() ? sim_.EnvEntry() : env});
    }
    // Run with the profile kept in the test's own folder.
    test::ProgramResult Set(std::vector<std::string> words)
    {
        words.insert(words.begin(), "set");
        // Set({"colour", "1", "red"}) thus runs "vx7ctl set colour 1 red --data DIR".
        words.insert(words.end(), {"--data", Data()});
        return Run(words);
    }
    // Tests that need a further profile folder append a digit to this path, which gives a sibling
    // such as "data2".
    std::string Data() const { return (sim_.Dir() / "data").string(); }
    std::vector<std::uint8_t> MouseBlock() { return FromHex(sim_.Ctl("dump-block")); }
    ProfileRecord MouseRecord()
    {
        const auto bytes = MouseBlock();
        SettingsBlock block{};
        // The smaller size bounds the copy: a short dump leaves zeros at the end of the block, a
        // long one is cut.
        std::copy_n(bytes.begin(), std::min(bytes.size(), block.size()), block.begin());
        // BlockToProfile fills in a record that already has values, so what it leaves alone is the
        // startup value and not garbage.
        ProfileRecord record = StartupProfile();
        BlockToProfile(block, record);
        return record;
    }
    // Puts the record's block on the mouse as it is, past every check of set.
    void WriteToMouse(const ProfileRecord& record)
    {
        const SettingsBlock block = ProfileToBlock(record);
        const auto file = sim_.Dir() / "block.bin";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before vx7ctl opens it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(block.data()), block.size());
        const auto r = Run({"block", "write", file.string()});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // True when `json` is valid against the schema, checked by python3-jsonschema.
    bool MatchesSchema(const std::string& json, std::string& why)
    {
        return test::MatchesJsonSchema(kSchema, sim_.Dir(), json, why);
    }

    // The mouse Run talks to by default. Its folder also holds the profile data, block.bin and the
    // JSON handed to the validator.
    test::SimProcess sim_;
};

TEST_F(Ctl, DevicesPrintsOneLinePerMouseAndSaysSoWhenThereIsNone)
{
    auto r = Run({"devices"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string node = "sim:/devices/sim/usb1/1-1/1-1:1.2/0003:22D4:1803.0005/hidraw/hidraw2";
    EXPECT_EQ(r.out, "1: VX7 normal mode, firmware V1.09, " + node + "\n");

    // --verbose: each interface with its collections under the mouse.
    r = Run({"devices", "--verbose"});
    ASSERT_EQ(r.status, 0) << r.err;
    // One line for the mouse and one for each of its three interfaces.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4) << r.out;
    EXPECT_NE(r.out.find("collections 0xFF01/0x0002\n"), std::string::npos) << r.out;

    r = Run({"devices", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto list = nlohmann::json::parse(r.out);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["number"], 1);
    EXPECT_EQ(list[0]["node"], node);
    EXPECT_EQ(list[0]["mode"], "normal");
    EXPECT_EQ(list[0]["firmware"], "V1.09");
    ASSERT_EQ(list[0]["interfaces"].size(), 3u);
    EXPECT_EQ(list[0]["interfaces"][2]["collections"][0]["usagePage"], "0xFF01");

    // The boot loader is a mode of the same mouse.
    sim_.Ctl("bootloader");
    // The mouse takes a while to come back in the other mode, so this polls up to 100 times with
    // 50 ms between, at least five seconds in all. Running out is not reported here; the checks
    // below then fail.
    for (int i = 0; i < 100 && Run({"devices"}).out.find("boot-loader") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    r = Run({"devices"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_NE(r.out.find("1: VX7 boot-loader mode"), std::string::npos) << r.out;

    sim_.Ctl("unplug");
    r = Run({"devices"});
    EXPECT_EQ(r.status, 1);
    // Finding no mouse is an error: the message goes to the error stream and nothing to the output
    // a script would read.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "vx7ctl: No VX7 mouse was found.\n");
}

TEST_F(Ctl, WithTwoMiceACommandNeedsDeviceAndTalksToTheOnePicked)
{
    test::SimProcess second;
    // A version of its own tells the second mouse from the first: 0x0210 is shown as V2.10,
    // against V1.09.
    second.Ctl("version 0x0210");
    // The sockets are joined by a colon, and their order gives the device numbers: sim_ is 1,
    // `second` is 2.
    const std::string both = "VX7_HID_SIMULATOR=" + sim_.Socket() + ":" + second.Socket();
    auto r = Run({"devices", "--json"}, both);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto list = nlohmann::json::parse(r.out);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]["firmware"], "V2.10");
    const std::string secondNode = list[1]["node"];

    // None picked: the error names both choices, and nothing is written.
    const auto before = MouseBlock();
    // Both reading and writing commands are tried, as neither may fall back on the first mouse.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"info"}, {"show"}, {"set", "smoothing", "on", "--data", Data()}, {"reset"}}) {
        r = Run(args, both);
        EXPECT_EQ(r.status, 2) << args[0];
        // Position 0 means the message starts with this text; the node follows in the brackets.
        EXPECT_EQ(r.err.find("vx7ctl: 2 VX7 mice are plugged in; pick one with --device 1 ("), 0u)
            << r.err;
        EXPECT_NE(r.err.find(" or --device 2 (" + secondNode + ")."), std::string::npos) << r.err;
    }
    EXPECT_EQ(MouseBlock(), before);

    // Picked by number (before or after the command's words) or by node.
    r = Run({"info", "--device", "2"}, both);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "V2.10\n");
    r = Run({"--device", "1", "info"}, both);
    EXPECT_EQ(r.out, "V1.09\n");
    r = Run({"set", "smoothing", "on", "--data", Data(), "--device", secondNode}, both);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(MouseBlock(), before);
    // The first mouse was just shown unchanged, so with smoothing switched on in the second alone
    // the two blocks must differ.
    EXPECT_NE(second.Ctl("dump-block"), sim_.Ctl("dump-block"));

    // A number with no mouse behind it gives status 1, like an absent mouse, where leaving out the
    // choice gave 2.
    r = Run({"info", "--device", "3"}, both);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find("vx7ctl: There is no VX7 mouse 3; pick one with --device 1 ("), 0u)
        << r.err;
}

// Show's lines go back into set unchanged through the real program and mouse: all lines in one
// argument, each line an argument, and the JSON's binding words. (Every binding and key is
// checked against the words in-process, in vx7ctl_words_test.)
TEST_F(Ctl, ShowsLinesAndJsonWordsFedBackToSetChangeNothing)
{
    // What one pass puts on the mouse. The three bindings go to indexes 2 to 4, the buttons
    // numbered 3 to 5.
    struct Round {
        std::array<ButtonBinding, 3> buttons;
        std::uint8_t liftOff;
    };
    // A binding's first field is the 0-based button. Where the second is 2, the third holds the
    // modifiers and the fourth the key.
    const std::vector<Round> rounds = {
        {{{{2, 1, 1, 0}, {3, 0, 16, 0}, {4, 255, 255, 0}}}, kLiftOff2mm},  // menu entries
        {{{{2, 2, modifier::kCtrl | modifier::kShift, 0x52},
           {3, 2, modifier::kShift, 0xF4},  // modifiers alone, as read back
           {4, 2, 0, 0x2E}}},               // the key "+"
         kLiftOff3mm},
        {{{{2, 7, 33, 0}, {3, 2, modifier::kAlt, 0x68}, {4, 2, 0, 0x9C}}},
         7},  // what no menu names
    };
    for (std::size_t round = 0; round < rounds.size(); ++round) {
        ProfileRecord record = StartupProfile();
        for (std::size_t b = 0; b < 3; ++b) record.buttons[2 + b] = rounds[round].buttons[b];
        // The pass number also picks the CPI step, so each pass alters other steps: pass 1 gives
        // index 1 the value 12000 and the colour 12 80 01, and switches index 2 off.
        record.cpiX[round] = record.cpiY[round] = 12000;
        record.cpiStepOff[round + 1] = kCpiStepOff;
        record.cpiLedColour[round] = MakeColour(0x12, 0x80, static_cast<std::uint8_t>(round));
        record.liftOffCode = rounds[round].liftOff;
        record.smoothing = static_cast<std::int32_t>(round % 2);
        WriteToMouse(record);
        // Read back from the mouse after the write, so the later comparisons are with what the
        // mouse really holds.
        const auto before = MouseBlock();
        const auto shown = Run({"show"});
        ASSERT_EQ(shown.status, 0) << shown.err;
        // Adds show's text to the message of any failure further down in this pass.
        SCOPED_TRACE(shown.out);

        // The whole output, line breaks included, is a single argument here.
        auto r = Set({shown.out});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(MouseBlock(), before);
        std::vector<std::string> lines;
        std::istringstream split(shown.out);
        for (std::string line; std::getline(split, line);) lines.push_back(line);
        r = Set(lines);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(MouseBlock(), before);

        const auto json = Run({"show", "--json"});
        ASSERT_EQ(json.status, 0) << json.err;
        std::string why;
        EXPECT_TRUE(MatchesSchema(json.out, why)) << why;
        const auto parsed = nlohmann::json::parse(json.out);
        // Collects one set command for all three buttons; b + 1 turns the index into the number
        // set expects, so b = 2 gives "button 3".
        std::vector<std::string> words;
        for (int b = 2; b < 5; ++b) {
            words.insert(words.end(), {"button", std::to_string(b + 1),
                                       parsed["buttons"][b]["binding"].get<std::string>()});
        }
        r = Set(words);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(MouseBlock(), before);
    }
}

TEST_F(Ctl, ShowsLinesTypedAsWordsAndShowsCaptionsAreTaken)
{
    // The words typed after set, and the same change made directly on a record.
    struct Case {
        std::vector<std::string> words;
        std::function<void(ProfileRecord&)> change;
    };
    // The last case gives buttons 1 and 2 what they already do, so its change is empty and the
    // block must stay as it was.
    const std::vector<Case> cases = {
        {{"button", "4", "IE Backward"},
         [](ProfileRecord& r) {
             r.buttons[3] = {3, 0, 8, 0};
         }},
        {{"button", "4", "Ctrl+UP ARROW"},
         [](ProfileRecord& r) {
             r.buttons[3] = {3, 2, modifier::kCtrl, 0x52};
         }},
        {{"button", "3:", "Scroll", "Down", "button", "5:", "Disable", "button"},
         [](ProfileRecord& r) {
             r.buttons[2] = Bound(2, "scroll-down");
             // The final "button" of this case belongs to the caption "Disable button" and does
             // not begin another change.
             r.buttons[4] = Bound(4, "disable");
         }},
        {{"cpi", "2:", "1200", "off", "#00ff00", "lift-off:", "3mm", "smoothing:", "on"},
         [](ProfileRecord& r) {
             // One "cpi" carries three changes to the same step: its value, its being off and its
             // colour.
             r.cpiX[1] = r.cpiY[1] = 1200;
             r.cpiStepOff[1] = kCpiStepOff;
             r.cpiLedColour[1] = MakeColour(0, 0xFF, 0);
             r.liftOffCode = kLiftOff3mm;
             r.smoothing = 1;
         }},
        {{"dpi", "3", "2400"}, [](ProfileRecord& r) { r.cpiX[2] = r.cpiY[2] = 2400; }},
        {{"button", "1", "left-click", "button", "2", "Right click"}, [](ProfileRecord&) {}},
    };
    for (const Case& c : cases) {
        // Takes three words from each case, so a case added to the list needs at least three.
        SCOPED_TRACE(c.words.front() + " " + c.words[1] + " " + c.words[2]);
        // The cases build on one another, as the mouse is not reset between them. The expected
        // record therefore starts from what the mouse holds now, before this case's words are
        // sent.
        ProfileRecord expected = MouseRecord();
        c.change(expected);
        const auto r = Set(c.words);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(MouseBlock(), Bytes(ProfileToBlock(expected)));
    }
}

TEST_F(Ctl, ColoursAreTakenAsHexShortHexAndTheSixteenBasicNames)
{
    // `rgb` is written as 0xRRGGBB.
    struct Case {
        std::string given;
        std::uint32_t rgb;
    };
    // A short colour doubles each digit, so "#F80" is ff8800 and not ff8000. Six digits may come
    // without the "#", and capitals are taken in digits and names.
    const std::vector<Case> cases = {
        {"#ff8000", 0xff8000}, {"FF8000", 0xff8000}, {"#F80", 0xff8800},   {"#0a0", 0x00aa00},
        {"black", 0x000000},   {"silver", 0xc0c0c0}, {"gray", 0x808080},   {"white", 0xffffff},
        {"maroon", 0x800000},  {"red", 0xff0000},    {"purple", 0x800080}, {"fuchsia", 0xff00ff},
        {"green", 0x008000},   {"lime", 0x00ff00},   {"olive", 0x808000},  {"yellow", 0xffff00},
        {"navy", 0x000080},    {"blue", 0x0000ff},   {"teal", 0x008080},   {"Aqua", 0x00ffff},
    };
    for (const Case& c : cases) {
        const auto r = Set({"colour", "3", c.given});
        ASSERT_EQ(r.status, 0) << c.given << ": " << r.err;
        // The casts keep the low eight bits after each shift: 0xff8000 splits into ff, 80 and 00.
        EXPECT_EQ(MouseRecord().cpiLedColour[2], MakeColour(static_cast<std::uint8_t>(c.rgb >> 16),
                                                            static_cast<std::uint8_t>(c.rgb >> 8),
                                                            static_cast<std::uint8_t>(c.rgb)))
            << c.given;
    }
    const auto before = MouseBlock();
    // Three digits need the "#", so "f80" is refused although "FF8000" was taken; "#ff00" has four
    // digits, a length that is not accepted.
    for (const std::string bad : {"#ff00", "f80", "#ggg", "reddish", "rgb(1,2,3)", ""}) {
        const auto r = Set({"colour", "3", bad});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("takes a colour as #rrggbb, #rgb or a colour name"), std::string::npos)
            << r.err;
    }
    EXPECT_EQ(MouseBlock(), before);
    // The spelling "color" is understood as well, since the complaint is about the name of the
    // colour and not the setting.
    const auto r = Set({"color", "1", "yelow"});
    EXPECT_NE(r.err.find("not \"yelow\". Did you mean \"yellow\"?\n"), std::string::npos) << r.err;
}

// Hands the session's results to the waiting test. The two callbacks that matter store their
// result under the mutex and wake the test through `changed`; the others do nothing.
class ResetListener : public SessionListener {
public:
    void MousePresence(bool, int) override {}
    void ArrivalNoticed(const DeviceIds&) override {}
    void MouseGone(const DeviceIds&) override {}
    void MouseRead(const FlowResult&, const std::optional<MouseReading>& reading) override
    {
        std::lock_guard lock(mutex);
        // A read that brought no reading leaves the number unset, so the test goes on waiting for
        // one that did.
        if (reading) generation = reading->generation;
        changed.notify_all();
    }
    void ApplyDone(const ApplyReport& report) override
    {
        std::lock_guard lock(mutex);
        // Only kWritten counts as success, but `done` is set for every outcome, so a failed write
        // ends the wait at once and not after the timeout.
        applied = report.outcome == ApplyOutcome::kWritten;
        done = true;
        changed.notify_all();
    }
    void Probed(bool, int) override {}
    void Waiting(bool) override {}
    void WatcherProblem(const std::string&) override {}

    // Guards the three results below while the session runs.
    std::mutex mutex;
    std::condition_variable changed;
    // Empty until the first successful read; ResetToDefaults is given this number.
    std::optional<std::uint64_t> generation;
    bool done = false;
    bool applied = false;
};

// reset leaves on the mouse and in the profile folder what the window's Default leaves.
TEST_F(Ctl, ResetWritesWhatTheWindowsDefaultWrites)
{
    // Moves several settings off their defaults first, so that a reset that did nothing could not
    // pass.
    auto r = Set({"cpi", "1", "5000", "colour", "2", "red", "button", "4", "ctrl+c", "smoothing",
                  "on", "lift-off", "3mm"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Run({"reset", "--data", Data()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const auto reset = MouseBlock();
    ProfileRecord saved = StartupProfile();
    ASSERT_EQ(LoadSavedProfile(saved, Data()), 1);
    // The profile saved in the folder must give the same block as the one on the mouse.
    EXPECT_EQ(Bytes(ProfileToBlock(saved)), reset);
    EXPECT_EQ(saved.name, kDefaultProfileName);

    // The window's Default through the mouse session, on a second mouse that was changed too.
    test::SimProcess other;
    // A folder of its own keeps this mouse's profile apart from the one reset has just saved.
    ASSERT_EQ(test::RunProgram({kCtl, "set", "cpi", "2", "900", "--data", Data() + "2"},
                               {other.EnvEntry()})
                  .status,
              0);
    // From here the session runs inside the test and reaches the simulator through its socket,
    // without vx7ctl.
    SimTransport transport(other.Socket());
    // Declared before the session and so destroyed after it, which keeps the listener alive for as
    // long as the session may call it.
    ResetListener listener;
    MouseSession session(transport, SystemClock(), listener);
    session.Start();
    std::unique_lock lock(listener.mutex);
    // The condition is checked before the first wait, so a read that finished before the lock was
    // taken is not missed. Waiting releases the mutex, which lets the callback store its result.
    ASSERT_TRUE(listener.changed.wait_for(lock, std::chrono::seconds(20),
                                          [&] { return listener.generation.has_value(); }));
    // The lock is still held, so a report from another thread cannot be stored until the wait
    // below lets the mutex go.
    session.ResetToDefaults(Data() + "3", *listener.generation);
    ASSERT_TRUE(
        listener.changed.wait_for(lock, std::chrono::seconds(20), [&] { return listener.done; }));
    // Released before Stop, so that a callback still under way can take the mutex and finish.
    lock.unlock();
    session.Stop();
    EXPECT_TRUE(listener.applied);
    EXPECT_EQ(FromHex(other.Ctl("dump-block")), reset);

    sim_.Ctl("unplug");
    r = Run({"reset", "--data", Data()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vx7ctl: No VX7 mouse was found.\n");
}

TEST_F(Ctl, ReadJsonHasShowsShapeWithTheSavedProfile)
{
    // This saves a profile in the test's folder, which the read below must then name along with
    // the mouse's settings.
    ASSERT_EQ(Set({"button", "5", "shift+f13", "colour", "1", "#123456"}).status, 0);
    const auto r = Run({"read", "--json", "--data", Data()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string why;
    EXPECT_TRUE(MatchesSchema(r.out, why)) << why;
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["profile"]["name"], "Default Profile");
    EXPECT_EQ(json["profile"]["file"], ProfileFolder(Data()) + "/Default Profile.profile");
    EXPECT_EQ(json["cpi"][0]["colour"], "#123456");
    // Index 4 is the button numbered 5. The binding is the word set takes, the caption the text
    // for people.
    EXPECT_EQ(json["buttons"][4],
              nlohmann::json::parse(R"({"button":5,"binding":"shift+f13","caption":"Shift+F13"})"));
    EXPECT_FALSE(json.contains("setting22"));

    // A document the schema refuses: a BGR number for a colour.
    auto wrong = json;
    // 0x563412 is #123456 with its three bytes in reverse order. Its refusal shows that the
    // validator does reject a wrong document, which gives the acceptance above its meaning.
    wrong["cpi"][0]["colour"] = 0x563412;
    EXPECT_FALSE(MatchesSchema(wrong.dump(), why));
}

TEST_F(Ctl, MistypedCommandsOptionsAndWordsGetTheNearestOne)
{
    // `args` is the whole command line after the program's name, and `firstLine` the start of the
    // expected message.
    struct Case {
        std::vector<std::string> args;
        std::string firstLine;
    };
    // The cases cover commands of one and two words, a command that follows a global option,
    // options, and the words of set. A two-word command is quoted and corrected as a whole.
    const std::vector<Case> cases = {
        {{"shw"}, "vx7ctl: Unknown command 'shw'. Did you mean 'show'?"},
        {{"devics", "--json"}, "vx7ctl: Unknown command 'devics'. Did you mean 'devices'?"},
        {{"rest"}, "vx7ctl: Unknown command 'rest'. Did you mean 'reset'?"},
        {{"--device", "1", "inf"}, "vx7ctl: Unknown command 'inf'. Did you mean 'info'?"},
        {{"firmware", "updat"},
         "vx7ctl: Unknown command 'firmware updat'. Did you mean 'firmware update'?"},
        {{"profile", "exprot", "a", "b"},
         "vx7ctl: Unknown command 'profile exprot'. Did you mean 'profile export'?"},
        {{"frobnicate"}, "vx7ctl: Unknown command 'frobnicate'."},
        {{"show", "--jsno"}, "vx7ctl: Unknown option '--jsno'. Did you mean '--json'?"},
        {{"devices", "--verbsoe"}, "vx7ctl: Unknown option '--verbsoe'. Did you mean '--verbose'?"},
        {{"set", "smoothing", "on", "--dta", "x"},
         "vx7ctl: Unknown option '--dta'. Did you mean '--data'?"},
        {{"set", "cpu", "1", "400"},
         "vx7ctl: \"cpu\" is not a setting; changes are: cpi STEP VALUE, cpi-step STEP on|off, "
         "colour STEP COLOUR, lift-off 2mm|3mm, smoothing on|off, button 3|4|5 BINDING. Did you "
         "mean \"cpi\"?"},
        {{"set", "smothing", "on"}, "vx7ctl: \"smothing\" is not a setting; changes are:"},
    };
    const auto before = MouseBlock();
    for (const Case& c : cases) {
        // Run and not Set, since Set would add words of its own to the command line.
        const auto r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        // Only the start is compared, as more text may follow. The "smothing" case can therefore
        // stop at the colon, and its suggestion is checked after the loop.
        EXPECT_EQ(r.err.substr(0, c.firstLine.size()), c.firstLine) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_NE(Run({"set", "smothing", "on"}).err.find("Did you mean \"smoothing\"?"),
              std::string::npos);
    // None of the refused commands, the set ones included, may have altered the mouse.
    EXPECT_EQ(MouseBlock(), before);
}

}  // namespace
}  // namespace vx7
