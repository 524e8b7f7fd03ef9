// Show's words against set's, for every binding the mouse can hold: what show prints for a
// record, read back by set, leaves the record as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "settings_text.h"
#include "vx7/base/little_endian.h"
#include "vx7/profiles/actions.h"
#include "vx7/profiles/settings_block.h"
#include "vx7/profiles/settings_words.h"

namespace vx7::cli {
namespace {

// Every binding a button can hold by name: the menu entries, each key alone and with
// modifiers, modifiers alone (also as read back, key 0xF4), and two no menu entry names.
std::vector<ButtonBinding> AllBindings()
{
    std::vector<ButtonBinding> bindings;
    for (const BindingEntry& entry : BindingEntries()) {
        if (entry.actionId == action_id::kKeyboardMenu) continue;
        const bool off = entry.actionId == action_id::kDisabled;
        bindings.push_back({3, off ? action_kind::kDisabled : ActionKindOf(entry.actionId),
                            off ? 255 : ActionCodeOf(entry.actionId, 3), 0});
    }
    for (int vk = 1; vk < 256; ++vk) {
        const int usage = VkToUsage(vk);
        if (BindableKeyName(vk).empty() || usage == 0 || UsageToVk(usage) != vk) continue;
        for (const int mods :
             {0, modifier::kCtrl, modifier::kShift | modifier::kAlt | modifier::kWin})
            bindings.push_back(
                {3, action_kind::kKeyboardKey, mods, static_cast<std::uint16_t>(usage)});
    }
    for (int mods = 1; mods < 16; ++mods) {
        bindings.push_back({3, action_kind::kKeyboardKey, mods, 0});
        bindings.push_back({3, action_kind::kKeyboardKey, mods, 0xF4});
    }
    bindings.push_back({3, 7, 33, 0});
    bindings.push_back({3, action_kind::kKeyboardKey, 0, 0x3FF});
    return bindings;
}

ProfileRecord Changed(const ProfileRecord& record, const std::vector<std::string>& arguments)
{
    std::vector<Change> changes;
    const auto mistake = ParseChanges(arguments, changes);
    EXPECT_FALSE(mistake) << *mistake;
    ProfileRecord result = record;
    std::vector<std::string> notes;
    ApplyChanges(changes, result, notes);
    EXPECT_TRUE(notes.empty());
    return result;
}

TEST(SetWords, ShowsLinesAndJsonWordsOfEveryBindingReadBackUnchanged)
{
    std::size_t checked = 0;
    for (const ButtonBinding& binding : AllBindings()) {
        ProfileRecord record = StartupProfile();
        record.buttons[3] = binding;
        const std::string lines = SettingsLines(record);
        SCOPED_TRACE(lines);
        // All lines as one argument, and each line as an argument of its own.
        EXPECT_EQ(ProfileToBlock(Changed(record, {lines})), ProfileToBlock(record));
        std::vector<std::string> each;
        std::istringstream split(lines);
        for (std::string line; std::getline(split, line);) each.push_back(line);
        EXPECT_EQ(ProfileToBlock(Changed(record, each)), ProfileToBlock(record));
        // The JSON's word, as its own argument after "button 4".
        const std::string word = SettingsJson(record)["buttons"][3]["binding"];
        EXPECT_EQ(ProfileToBlock(Changed(record, {"button", "4", word})), ProfileToBlock(record))
            << word;
        ++checked;
    }
    EXPECT_GT(checked, 300u);
}

TEST(SetWords, EverySettingsFormReadsBackUnchanged)
{
    for (int round = 0; round < 8; ++round) {
        ProfileRecord record = StartupProfile();
        record.cpiX[round % 4] = record.cpiY[round % 4] =
            static_cast<std::uint16_t>(50 + 1950 * round);
        record.cpiStepOff[(round + 1) % 4] = kCpiStepOff;
        record.cpiLedColour[round % 4] = MakeColour(static_cast<std::uint8_t>(round * 31), 0, 0xFF);
        record.liftOffCode = round % 3 == 0 ? kLiftOff2mm : round % 3 == 1 ? kLiftOff3mm : 200;
        record.smoothing = round % 2;
        const std::string lines = SettingsLines(record);
        SCOPED_TRACE(lines);
        EXPECT_EQ(ProfileToBlock(Changed(record, {lines})), ProfileToBlock(record));
    }
}

// Show's lines of a block, fed back to set, give the block set writes.
struct RoundTrip {
    std::string lines;
    std::optional<std::string> refused;
    std::vector<std::string> notes;
    SettingsBlock written{};
};

RoundTrip ShowThenSet(const SettingsBlock& held)
{
    RoundTrip trip;
    ProfileRecord record = StartupProfile();
    BlockToProfile(held, record);
    trip.lines = SettingsLines(record, &held);
    std::vector<Change> changes;
    trip.refused = ParseChanges({trip.lines}, changes);
    if (!trip.refused)
        trip.refused = ChangeHeldBlock(changes, held, record, trip.written, trip.notes);
    return trip;
}

// The line show prints for one setting ("cpi 2: ...", "button 4: ...").
std::string LineOf(const std::string& lines, const std::string& start)
{
    const std::size_t at = lines.find("\n" + start);
    if (at == std::string::npos)
        return lines.starts_with(start) ? lines.substr(0, lines.find('\n')) : "";
    return lines.substr(at + 1, lines.find('\n', at + 1) - at - 1);
}

// Whether the button page, shown this binding of a block, would store another one: rows 1 and
// 2 hold their click alone; rows 3 to 5 pick the menu entry of the pair (a pair it does not
// know reads as "Left click") and store that entry's pair, or keep the row's entry when the
// menu has none; a key no name shows the row cannot keep.
bool WindowCorrects(int kind, int code, std::uint16_t key, std::size_t button)
{
    if (button < kFirstFreeButton - 1) {
        const ButtonBinding fixed = DefaultBindings()[button];
        return kind != fixed.kind || code != fixed.code;
    }
    if (kind == action_kind::kKeyboardKey)
        return BindingText({static_cast<std::uint8_t>(button), kind, code, key})
            .starts_with("kind ");
    const int id = ActionIdOf(code, kind);
    const auto entries = BindingEntries();
    if (id == action_id::kKeyboardMenu ||
        std::none_of(entries.begin(), entries.end(),
                     [&](const BindingEntry& entry) { return entry.actionId == id; }))
        return true;
    const int storedKind = id == action_id::kDisabled ? action_kind::kDisabled : ActionKindOf(id);
    const int storedCode =
        id == action_id::kDisabled ? 255 : ActionCodeOf(id, static_cast<int>(button));
    return storedKind != kind || storedCode != code;
}

bool Marked(const std::string& line)
{
    return line.find("  # the window ") != std::string::npos ||
           line.find("  # Y is ") != std::string::npos;
}

// Every value each shown field of the block can hold: show prints it, marks it exactly where the
// window would show or store it otherwise, and set, fed show's lines, writes the block back byte
// for byte.
TEST(SetWords, ShowsLinesOfEveryValueTheBlockCanHoldWriteItBackUnchanged)
{
    using namespace block_layout;
    const SettingsBlock base = DefaultSettingsBlock();
    std::size_t checked = 0;
    const auto check = [&](const SettingsBlock& held, const std::string& start, bool windowCorrects,
                           const std::string& what) {
        const RoundTrip trip = ShowThenSet(held);
        ASSERT_FALSE(trip.refused) << what << ": " << *trip.refused << "\n" << trip.lines;
        EXPECT_TRUE(trip.notes.empty()) << what << ": " << trip.notes.front();
        EXPECT_TRUE(trip.written == held) << what << "\n" << trip.lines;
        const std::string line = LineOf(trip.lines, start);
        EXPECT_EQ(Marked(line), windowCorrects) << what << ": " << line;
        ++checked;
    };
    // CPI values of step 2, every one around the edges (50, 16000, the sign bit, the top) and
    // every seventh between; both axes alike, and with Y apart.
    const auto nearEdge = [](std::uint32_t cpi) {
        return cpi <= 1100 || (cpi >= 15000 && cpi <= 17000) || (cpi >= 32000 && cpi <= 33600) ||
               cpi >= 64500;
    };
    for (std::uint32_t cpi = 0; cpi <= 0xFFFF; cpi += nearEdge(cpi) ? 1 : 7) {
        SettingsBlock held = base;
        PutLe16(held, kCpiSteps[1] + kCpiXInStep, static_cast<std::uint16_t>(cpi));
        PutLe16(held, kCpiSteps[1] + kCpiYInStep, static_cast<std::uint16_t>(cpi));
        const bool inRange = cpi >= 50 && cpi <= 16000 && cpi % 50 == 0;
        check(held, "cpi 2: " + std::to_string(cpi) + " on #373b89", !inRange,
              "cpi " + std::to_string(cpi));
        if (cpi % 257 == 0) {
            PutLe16(held, kCpiSteps[1] + kCpiYInStep, static_cast<std::uint16_t>(cpi ^ 0x5555));
            check(held, "cpi 2: " + std::to_string(cpi) + " on #373b89", true,
                  "cpi Y apart " + std::to_string(cpi));
        }
    }
    // Every byte of a step's state, of lift-off and of smoothing.
    for (int byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<std::uint8_t>(byte);
        SettingsBlock held = base;
        held[kCpiSteps[2]] = b;
        check(held, "cpi 3: 1600 ", b != 0 && b != 255, "step " + std::to_string(byte));
        held = base;
        held[kLiftOffCode] = b;
        check(held, "lift-off: ", b != kLiftOff2mm && b != kLiftOff3mm,
              "lift-off " + std::to_string(byte));
        held = base;
        held[kSmoothing] = b;
        check(held, "smoothing: ", b > 1, "smoothing " + std::to_string(byte));
    }
    // Every kind with codes of each kind's range, on every shown button, and keys with and
    // without names.
    for (std::size_t button = 0; button < kShownButtons; ++button) {
        const std::size_t at = kBindings + button * kBindingSize;
        for (int kind = 0; kind < 256; ++kind) {
            for (const int code : {0, 1, 2, 4, 8, 16, 33, 241, 255}) {
                SettingsBlock held = base;
                held[at + kKindInBinding] = static_cast<std::uint8_t>(kind);
                held[at + kCodeInBinding] = static_cast<std::uint8_t>(code);
                check(held, "button " + std::to_string(button + 1) + ": ",
                      WindowCorrects(kind, code, 0, button),
                      "button " + std::to_string(button + 1) + " kind " + std::to_string(kind) +
                          " code " + std::to_string(code));
            }
        }
        for (const std::uint16_t key : {0x04, 0x52, 0xF4, 0x00, 0x3FF, 0xFFFF}) {
            SettingsBlock held = base;
            held[at + kKindInBinding] = action_kind::kKeyboardKey;
            held[at + kCodeInBinding] = modifier::kCtrl;
            PutLe16(held, at + kKeyInBinding, key);
            check(held, "button " + std::to_string(button + 1) + ": ",
                  WindowCorrects(action_kind::kKeyboardKey, modifier::kCtrl, key, button),
                  "button " + std::to_string(button + 1) + " key " + std::to_string(key));
        }
    }
    EXPECT_GT(checked, 20000u);
}

// The marks say what the window does, and JSON gives what the mouse holds, unsigned.
TEST(SetWords, MarksSayWhatTheWindowDoesAndJsonHoldsTheMousesNumbers)
{
    using namespace block_layout;
    SettingsBlock held = DefaultSettingsBlock();
    PutLe16(held, kCpiSteps[0] + kCpiXInStep, 65535);
    PutLe16(held, kCpiSteps[0] + kCpiYInStep, 65535);
    PutLe16(held, kCpiSteps[1] + kCpiXInStep, 49);
    PutLe16(held, kCpiSteps[1] + kCpiYInStep, 49);
    held[kCpiSteps[1]] = 1;
    PutLe16(held, kCpiSteps[2] + kCpiYInStep, 800);  // X 1600
    PutLe16(held, kCpiSteps[3] + kCpiXInStep, 16050);
    PutLe16(held, kCpiSteps[3] + kCpiYInStep, 16050);
    held[kLiftOffCode] = 7;
    held[kSmoothing] = 2;
    held[kBindings + kKindInBinding] = action_kind::kWheel;  // button 1: Scroll Up
    held[kBindings + 3 * kBindingSize + kKindInBinding] = 7;
    held[kBindings + 3 * kBindingSize + kCodeInBinding] = 33;
    ProfileRecord record = StartupProfile();
    BlockToProfile(held, record);
    EXPECT_EQ(SettingsLines(record, &held),
              "cpi 1: 65535 on #fdc415  # the window shows -1 and stores 50\n"
              "cpi 2: 49 code 1 #373b89  # the window stores 50; the window stores the step as "
              "on or off\n"
              "cpi 3: 1600 on #ce0606  # Y is 800; the window stores 1600 for both\n"
              "cpi 4: 16050 on #1c7c39  # the window stores 16000\n"
              "lift-off: code 7  # the window keeps the distance it shows\n"
              "smoothing: code 2  # the window stores on\n"
              "button 1: Scroll Up  # the window stores Left click\n"
              "button 2: Right click\n"
              "button 3: Middle click\n"
              "button 4: kind 7 code 33  # the window shows Left click and stores that\n"
              "button 5: IE Backward\n");
    const auto json = SettingsJson(record, &held);
    EXPECT_EQ(json["cpi"][0]["value"], 65535);
    EXPECT_EQ(json["cpi"][0]["note"], "the window shows -1 and stores 50");
    EXPECT_EQ(json["cpi"][1]["enabled"], "code 1");
    EXPECT_EQ(json["cpi"][2]["valueY"], 800);
    EXPECT_FALSE(json["cpi"][3].contains("valueY"));
    EXPECT_EQ(json["smoothing"], "code 2");
    EXPECT_EQ(json["smoothingNote"], "the window stores on");
    EXPECT_EQ(json["liftOffNote"], "the window keeps the distance it shows");
    EXPECT_EQ(json["buttons"][3]["binding"], "kind 7 code 33");
    EXPECT_FALSE(json["buttons"][4].contains("note"));

    // Without the block (read's record over the saved profile), a kind the record does not
    // take is not there to show: the record's binding is.
    EXPECT_NE(SettingsLines(record).find("\nbutton 4: IE Forward\n"), std::string::npos);
}

// Set changes what it names and nothing else; a fixed button takes another binding only as
// the mouse holds it, and the last step on stays on.
TEST(SetWords, SetWritesWhatItNamesAndRefusesWhatTheMouseDoesNotHold)
{
    using namespace block_layout;
    SettingsBlock held = DefaultSettingsBlock();
    PutLe16(held, kCpiSteps[0] + kCpiXInStep, 49);
    held[kSmoothing] = 2;
    held[kBindings + 3 * kBindingSize + kKindInBinding] = 7;
    held[kBindings + 3 * kBindingSize + kCodeInBinding] = 33;
    held[kCpiLedEntries[2]] = 0x12;
    held[300] = 0x5A;  // a byte nothing reads
    const auto set = [&](const std::vector<std::string>& words, SettingsBlock& written) {
        ProfileRecord record = StartupProfile();
        record.ledBrightness = 25;  // a saved profile's dimming
        BlockToProfile(held, record);
        std::vector<Change> changes;
        const auto mistake = ParseChanges(words, changes);
        EXPECT_FALSE(mistake) << *mistake;
        std::vector<std::string> notes;
        return ChangeHeldBlock(changes, held, record, written, notes);
    };
    SettingsBlock written{};
    ASSERT_FALSE(set({"cpi", "2", "1200"}, written));
    SettingsBlock want = held;
    PutLe16(want, kCpiSteps[1] + kCpiXInStep, 1200);
    PutLe16(want, kCpiSteps[1] + kCpiYInStep, 1200);
    EXPECT_TRUE(written == want);

    // A value given anew is written as the window's Apply writes it, dimmed.
    ASSERT_FALSE(set({"colour", "3", "#ffffff", "cpi", "1", "50", "smoothing", "on"}, written));
    want = held;
    want[kCpiLedEntries[2]] = want[kCpiLedEntries[2] + 2] = 33;
    want[kCpiLedEntries[2] + 1] = 25;
    PutLe16(want, kCpiSteps[0] + kCpiXInStep, 50);
    PutLe16(want, kCpiSteps[0] + kCpiYInStep, 50);
    want[kSmoothing] = 1;
    EXPECT_TRUE(written == want);

    // A caption names its own pair: the window's "Left click" for a pair it does not know is
    // not the left click asked for.
    held[kBindings + 2 * kBindingSize + kCodeInBinding] = 0;  // kind 0, code 0
    ASSERT_FALSE(set({"button", "3", "left-click"}, written));
    want = held;
    want[kBindings + 2 * kBindingSize + kCodeInBinding] = 1;
    EXPECT_TRUE(written == want);

    EXPECT_EQ(set({"button 1: Right click"}, written),
              "buttons 1 and 2 stay left and right click; button takes 3, 4 or 5");
    EXPECT_EQ(set({"cpi-step", "1", "off", "cpi-step", "2", "off", "cpi-step", "3", "off",
                   "cpi-step", "4", "off"},
                  written),
              "At least one CPI step stays on; nothing was written");
    std::vector<Change> changes;
    EXPECT_TRUE(ParseChanges({"button", "1", "scroll-up"}, changes));

    // A mouse with no step on keeps them so when show's lines come back.
    for (const std::size_t step : kCpiSteps) held[step] = 255;
    const RoundTrip trip = ShowThenSet(held);
    ASSERT_FALSE(trip.refused) << *trip.refused;
    EXPECT_TRUE(trip.written == held);
}

TEST(SetWords, ColoursAndNearestWords)
{
    std::int32_t colour = 0;
    EXPECT_TRUE(ParseColour("#ABC", colour));
    EXPECT_EQ(colour, MakeColour(0xAA, 0xBB, 0xCC));
    EXPECT_FALSE(ParseColour("#ab", colour));
    EXPECT_FALSE(ParseColour("abc", colour));  // short form only with its '#'
    EXPECT_EQ(NearestWord("shw", {"show", "set", "info"}), "show");
    EXPECT_EQ(NearestWord("in", {"show", "set", "info"}), "info");
    EXPECT_EQ(NearestWord("s", {"show", "set"}), "");  // the start of two words names neither
    EXPECT_EQ(NearestWord("xyzzy", {"show", "set"}), "");
}

}  // namespace
}  // namespace vx7::cli
