// Show's words against set's, for every binding the mouse can hold: what show prints for a
// record, read back by set, leaves the record as it was.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "settings_text.h"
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
