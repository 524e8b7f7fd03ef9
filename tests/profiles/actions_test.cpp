/*
 * Pins the translation between action ids and the code and kind pairs that stand for them, and
 * between key codes, usages and key names. ActionKindOf and ActionCodeOf split an id and
 * ActionIdOf joins the pair again; VkToUsage and UsageToVk do the same for keys, and KeyName and
 * FormatHotkey turn the result into text. Where a round trip holds it is tested as one, and
 * elsewhere the value it falls back to is tested. The cases share no state and can run in any
 * order.
 */
#include "vx7/profiles/actions.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vx7 {
namespace {

struct KindCase {
    int id;
    int kind;
};

TEST(ActionKindOf, FollowsTheIdRanges)
{
    // Ranges are probed at their ends and just beyond, so a limit that is off by one shows: 2105
    // is kind 0, 2106 kind 1 and 2110 already 255. Kind 255 is the answer for ids that belong to
    // no range, and also for the whole 3000 range.
    const std::vector<KindCase> cases = {
        {0, 255},    {1, 31},     {2, 255},    {999, 255},  {1000, 2},   {1002, 2},   {1502, 2},
        {1999, 2},   {2000, 9},   {2099, 9},   {2100, 0},   {2105, 0},   {2106, 1},   {2109, 1},
        {2110, 255}, {2199, 255}, {2200, 32},  {2299, 32},  {2300, 8},   {2399, 8},   {2400, 20},
        {2499, 20},  {2500, 255}, {2699, 255}, {2700, 24},  {2714, 24},  {2715, 255}, {2799, 255},
        {2800, 12},  {2810, 12},  {2811, 255}, {2999, 255}, {3000, 255}, {3500, 255}, {3999, 255},
        {4000, 3},   {4999, 3},   {5000, 19},  {5999, 19},  {6000, 22},  {6999, 22},  {7000, 255},
        {-1, 255},
    };
    for (const KindCase& c : cases) EXPECT_EQ(ActionKindOf(c.id), c.kind) << "id " << c.id;
}

TEST(ActionCodeOf, ButtonDefaultDependsOnTheButton)
{
    // Indexed by button, 0 to 6. Id 1 has no code of its own but takes that of the button it is
    // set on, so a button outside this list gives 255.
    const int expected[] = {1, 2, 4, 16, 8, 240, 242};
    for (int button = 0; button < 7; ++button) {
        EXPECT_EQ(ActionCodeOf(1, button), expected[button]) << "button " << button;
    }
    EXPECT_EQ(ActionCodeOf(1, 7), 255);
    EXPECT_EQ(ActionCodeOf(1, -1), 255);
    // No other id cares about the button.
    EXPECT_EQ(ActionCodeOf(2101, 5), 1);
}

TEST(ActionCodeOf, ComputedRangesAndUnlistedIds)
{
    // The code is the distance from a base 2 above the start of the range: 1502 - 1002 = 500, and
    // likewise 5010 - 5002 = 8. The first two ids of such a range therefore give negative codes,
    // -2 for 1000.
    EXPECT_EQ(ActionCodeOf(1000, 0), -2);
    EXPECT_EQ(ActionCodeOf(1002 + 65, 0), 65);
    EXPECT_EQ(ActionCodeOf(1502, 0), 500);
    // Ids of the 3000 range never reach the mouse as keys: kind 255, code a usage.
    EXPECT_EQ(ActionCodeOf(3500, 0), 498);
    // Here the distance is a key code that is translated as well: 3067 - 3002 = 65, the key A,
    // whose usage is 4.
    EXPECT_EQ(ActionCodeOf(3002 + 65, 0), 4);
    EXPECT_EQ(ActionCodeOf(4002, 0), 0);
    EXPECT_EQ(ActionCodeOf(5010, 0), 8);
    EXPECT_EQ(ActionCodeOf(6999, 0), 997);
    // Having a kind does not mean having a code: 2009 is of kind 9, yet it gets 255 just like
    // 7000, which has no kind either.
    for (int id :
         {2000, 2001, 2009, 2110, 2200, 2208, 2300, 2310, 2400, 2407, 2700, 2800, 2810, 7000}) {
        EXPECT_EQ(ActionCodeOf(id, 0), 255) << "id " << id;
    }
}

TEST(ActionIds, IdsWithCodesOfTheirOwnComeBackUnchanged)
{
    std::vector<int> ids = {0, 1000};
    // Ids with listed codes are tried one by one, as each has its own table entry. The computed
    // ranges below need only samples, mainly near their ends.
    for (int id = 2002; id <= 2008; ++id) ids.push_back(id);
    for (int id = 2101; id <= 2109; ++id) ids.push_back(id);
    for (int id = 2201; id <= 2207; ++id) ids.push_back(id);
    for (int id = 2301; id <= 2309; ++id) ids.push_back(id);
    for (int id = 2401; id <= 2406; ++id) ids.push_back(id);
    for (int id = 2701; id <= 2714; ++id) ids.push_back(id);
    for (int id : {1002, 1037, 1502, 1999, 4000, 4002, 4999, 5002, 5999, 6002, 6999, 2800}) {
        ids.push_back(id);
    }
    for (int id : ids) {
        const int kind = ActionKindOf(id);
        // The button passed here does not matter, since id 1, the one that depends on it, is not
        // in the list.
        const int code = ActionCodeOf(id, 0);
        EXPECT_EQ(ActionIdOf(code, kind), id)
            << "id " << id << " kind " << kind << " code " << code;
    }
}

TEST(ActionIds, OthersReadBackAsLeftClickOrDisabled)
{
    // 2100 has code 255, which kind 0 does not name.
    EXPECT_EQ(ActionIdOf(ActionCodeOf(2100, 0), ActionKindOf(2100)), 2101);
    EXPECT_EQ(ActionIdOf(ActionCodeOf(2050, 0), ActionKindOf(2050)), 2101);
    EXPECT_EQ(ActionIdOf(ActionCodeOf(2399, 0), ActionKindOf(2399)), 2101);
    EXPECT_EQ(ActionIdOf(ActionCodeOf(3500, 0), ActionKindOf(3500)), 0);
    EXPECT_EQ(ActionIdOf(0, 255), 0);
    EXPECT_EQ(ActionIdOf(37, 255), 0);
    // Not a fallback: 1 is the real code of 2101 under kind 0. The next line has a code that kind
    // 0 does not list.
    EXPECT_EQ(ActionIdOf(1, 0), 2101);
    EXPECT_EQ(ActionIdOf(32, 0), 2101);
    EXPECT_EQ(ActionIdOf(3, 1), 2101);
    EXPECT_EQ(ActionIdOf(7, 9), 2101);
    EXPECT_EQ(ActionIdOf(64, 20), 2101);
    EXPECT_EQ(ActionIdOf(124, 24), 2101);
    EXPECT_EQ(ActionIdOf(1, 32), 2101);
    EXPECT_EQ(ActionIdOf(5, 31), 2101);
    // Kind 12 does not depend on a listed code, which is also why 2800 survives its round trip
    // although its own code is 255.
    EXPECT_EQ(ActionIdOf(12345, 12), 2800);
    // The CPI button's default binding.
    EXPECT_EQ(ActionIdOf(241, 9), 2007);
}

TEST(ActionIdOf, TakesTheCodeAsSigned16BitAndTheKindAsAByte)
{
    // 0xFFFF is -1 as a signed 16-bit number, and 1002 - 1 is 1001. Bits above the sixteenth are
    // dropped first, so 0x1FFFF gives the same id.
    EXPECT_EQ(ActionIdOf(0xFFFF, 2), 1001);
    EXPECT_EQ(ActionIdOf(0x1FFFF, 2), 1001);
    EXPECT_EQ(ActionIdOf(0x10000 + 65, 2), 1067);
    // 0x8000 is -32768, and the id is not limited to its range: the result is negative.
    EXPECT_EQ(ActionIdOf(0x8000, 3), 4002 - 32768);
    EXPECT_EQ(ActionIdOf(2, 0x100), 2102);  // kind 256 is kind 0
    EXPECT_EQ(ActionIdOf(1, 0x101), 2106);
    EXPECT_EQ(ActionIdOf(5, -1), 0);  // kind 0xFF...FF is 255
}

TEST(VirtualKeys, UsageTableBothWays)
{
    struct Pair {
        int vk;
        int usage;
    };
    // Each pair is checked in both directions, so a key may be listed here only if no other key
    // shares its usage.
    const std::vector<Pair> listed = {
        {8, 42},    {9, 43},    {13, 40},   {27, 41},   {32, 44},   {20, 57},   {33, 75},
        {34, 78},   {35, 77},   {36, 74},   {37, 80},   {38, 82},   {39, 79},   {40, 81},
        {44, 70},   {45, 73},   {46, 76},   {48, 39},   {49, 30},   {57, 38},   {65, 4},
        {90, 29},   {91, 227},  {92, 231},  {93, 101},  {96, 98},   {97, 89},   {105, 97},
        {106, 85},  {107, 87},  {109, 86},  {110, 99},  {111, 84},  {112, 58},  {123, 69},
        {144, 83},  {145, 71},  {160, 225}, {161, 229}, {162, 224}, {163, 228}, {164, 226},
        {165, 230}, {174, 129}, {175, 128}, {186, 51},  {187, 46},  {188, 54},  {189, 45},
        {190, 55},  {191, 56},  {192, 53},  {219, 47},  {220, 49},  {221, 48},  {222, 52},
    };
    for (const Pair& p : listed) {
        EXPECT_EQ(VkToUsage(p.vk), p.usage) << "vk " << p.vk;
        EXPECT_EQ(UsageToVk(p.usage), p.vk) << "usage " << p.usage;
    }
    // Break and Pause share usage 72, which reads back as Pause.
    EXPECT_EQ(VkToUsage(3), 72);
    EXPECT_EQ(VkToUsage(19), 72);
    EXPECT_EQ(UsageToVk(72), 19);
    // Codes without a name map to themselves, in both directions.
    for (int v : {0, 10, 108, 200, 300, 498}) EXPECT_EQ(VkToUsage(v), v) << v;
    for (int u : {0, 200, 232, 300}) EXPECT_EQ(UsageToVk(u), u) << u;
}

// Every named key against the USB usage of that key: the usage a binding stores is the key the
// name says, and that usage reads back as the same name.
TEST(VirtualKeys, EveryKeyNameMapsToTheUsageOfThatKey)
{
    // Key code to usage. A 0 marks a key that has a name but cannot be bound.
    std::map<int, int> usageOf = {
        {8, 0x2A},
        {9, 0x2B},
        {12, 0x9C},
        {13, 0x28},
        {19, 0x48},
        {20, 0x39},
        {27, 0x29},
        {32, 0x2C},
        {33, 0x4B},
        {34, 0x4E},
        {35, 0x4D},
        {36, 0x4A},
        {37, 0x50},
        {38, 0x52},
        {39, 0x4F},
        {40, 0x51},
        {41, 0x77},
        {43, 0x74},
        {44, 0x46},
        {45, 0x49},
        {46, 0x4C},
        {47, 0x75},
        {48, 0x27},
        {91, 0xE3},
        {92, 0xE7},
        {93, 0x65},
        {96, 0x62},
        {106, 0x55},
        {107, 0x57},
        {109, 0x56},
        {110, 0x63},
        {111, 0x54},
        {144, 0x53},
        {145, 0x47},
        {160, 0xE1},
        {161, 0xE5},
        {162, 0xE0},
        {163, 0xE4},
        {164, 0xE2},
        {165, 0xE6},
        {174, 0x81},
        {175, 0x80},
        {186, 0x33},
        {187, 0x2E},
        {188, 0x36},
        {189, 0x2D},
        {190, 0x37},
        {191, 0x38},
        {192, 0x35},
        {219, 0x2F},
        {220, 0x31},
        {221, 0x30},
        {222, 0x34},
        // Named, but no key of a keyboard: mouse buttons, PRINT (no usage of its own), the
        // browser keys (consumer controls) and Fn (never reported).
        {1, 0},
        {2, 0},
        {4, 0},
        {42, 0},
        {166, 0},
        {167, 0},
        {168, 0},
        {255, 0},
    };
    // 0 is listed apart from this run because its usage, 0x27, follows that of 9 while its key
    // code, 48, comes before that of 1. NUM 0 is apart for the same reason.
    for (int i = 0; i < 9; ++i) usageOf[49 + i] = 0x1E + i;    // 1-9
    for (int i = 0; i < 26; ++i) usageOf[65 + i] = 0x04 + i;   // A-Z
    for (int i = 0; i < 9; ++i) usageOf[97 + i] = 0x59 + i;    // NUM 1-9
    for (int i = 0; i < 12; ++i) usageOf[112 + i] = 0x3A + i;  // F1-F12
    // F13 does not continue from F12: the usages jump from 0x45 to 0x68 here, so the two runs
    // cannot be joined.
    for (int i = 0; i < 12; ++i) usageOf[124 + i] = 0x68 + i;  // F13-F24
    int named = 0;
    for (int vk = 0; vk < 1000; ++vk) {
        const std::string_view name = KeyName(vk);
        if (name.empty()) continue;
        ++named;
        SCOPED_TRACE(std::string(name));
        // Has to stop the test, because the [] below would insert a 0 for a missing key and pass
        // it off as one that cannot be bound.
        ASSERT_TRUE(usageOf.contains(vk)) << "vk " << vk;
        const int usage = usageOf[vk];
        EXPECT_EQ(VkToUsage(vk), usage) << "vk " << vk;
        if (usage == 0) {
            EXPECT_TRUE(BindableKeyName(vk).empty());
            continue;
        }
        // Holds only while no two named keys share a usage.
        EXPECT_EQ(UsageToVk(usage), vk) << "usage " << usage;
        EXPECT_EQ(BindableKeyName(vk), name);
        EXPECT_EQ(KeyName(UsageToVk(usage)), name);
    }
    // Guards against a lost name: the loop skips unnamed codes without complaint, so only the
    // count would reveal it.
    EXPECT_EQ(named, 129);
    EXPECT_EQ(FormatHotkey(modifier::kShift, 0x68), "Shift+F13");
    // F17 has key code 128, and 128 read as a usage is Volume Up. Mixing up the two numberings
    // would show the wrong key.
    EXPECT_EQ(FormatHotkey(0, 0x6C), "F17");  // not Volume Up
}

// A usage that no named key has reads as no name, and back as itself: a binding read from the
// mouse is never shown as another key nor changed by storing it again.
TEST(VirtualKeys, UsagesWithoutANamedKeyReadAsNoNameAndComeBack)
{
    std::set<int> keyUsages;
    for (int vk = 0; vk < 256; ++vk) {
        if (!KeyName(vk).empty() && VkToUsage(vk) != 0) keyUsages.insert(VkToUsage(vk));
    }
    // Starts at 1, as 0 stands for no usage and is shared by several named keys.
    for (int usage = 1; usage <= 0xFF; ++usage) {
        // A usage without a key cannot simply return its own number. Usage 124 as key code 124
        // would be F13 and go back as 0x68, so such usages need a code that no key name uses.
        const int vk = UsageToVk(usage);
        EXPECT_EQ(VkToUsage(vk), usage) << "usage " << usage;
        if (!keyUsages.contains(usage)) {
            EXPECT_TRUE(KeyName(vk).empty()) << "usage " << usage;
        }
        // The key page's id range holds the code: 1002 + code stays a keyboard id, not 1502.
        EXPECT_LE(action_id::kKeyboardBase + vk, 1999) << "usage " << usage;
        EXPECT_NE(action_id::kKeyboardBase + vk, action_id::kModifiersOnly) << "usage " << usage;
    }
    // 124 is Copy and 128 Volume Up on the keyboard page, never F13 or F17.
    EXPECT_EQ(FormatHotkey(modifier::kCtrl, 124), "Ctrl");
    EXPECT_EQ(UsageToVk(128), 175);
}

TEST(KeyName, NamesTheListedKeysOnly)
{
    struct Name {
        int vk;
        std::string text;
    };
    // Names are compared to the letter, including the blank that ends "UP ARROW " and "Volume Up
    // ".
    const std::vector<Name> names = {
        {1, "Left Button"},
        {4, "Middle Button"},
        {8, "BACK"},
        {12, "CLEAR"},
        {19, "PAUSE"},
        {32, "SPACE"},
        {38, "UP ARROW "},
        {44, "PRINT SCREEN"},
        {47, "HELP"},
        {48, "0"},
        {57, "9"},
        {65, "A"},
        {90, "Z"},
        {93, "Application"},
        {96, "NUM 0"},
        {105, "NUM 9"},
        {106, "*"},
        {111, "/"},
        {112, "F1"},
        {123, "F12"},
        {124, "F13"},
        {135, "F24"},
        {144, "NUM LOCK"},
        {161, "Right SHIFT"},
        {165, "Right ALT"},
        {166, "Browser Back"},
        {167, "Browser Forward"},
        {168, "Browser Refresh"},
        {174, "Volume Down"},
        {175, "Volume Up "},
        {187, "+"},
        {192, "`"},
        {220, "\\"},
        {222, "'"},
        {255, "Fn"},
    };
    for (const Name& n : names) EXPECT_EQ(KeyName(n.vk), n.text) << "vk " << n.vk;

    int named = 0;
    // Starts below zero and runs past 255, so a code outside the table has to give an empty name
    // and not a read out of bounds.
    for (int vk = -5; vk < 400; ++vk) {
        if (!KeyName(vk).empty()) ++named;
    }
    EXPECT_EQ(named, 129);  // the 128 of the table and Browser Back
    // Several of these sit right beside named codes: 136 follows F24, 176 follows Volume Up and
    // 256 follows Fn.
    for (int vk : {0, 3, 10, 108, 136, 166 + 10, 200, 256}) {
        EXPECT_TRUE(KeyName(vk).empty()) << "vk " << vk;
    }
}

// The key is given as a usage, not as a key code, because that is what FormatHotkey takes.
struct HotkeyCase {
    int modifiers;
    int usage;
    std::string caption;
};

TEST(FormatHotkey, NamesModifiersThenKeyAndCutsTrailingPlus)
{
    // Modifiers come in a fixed order, Shift, Ctrl, Alt, Win, each followed by a plus, and then
    // the key. A plus at the end is cut, which covers a key without a name, such as 500, but also
    // swallows the key whose name is "+": alone, it leaves an empty caption.
    const std::vector<HotkeyCase> cases = {
        {modifier::kCtrl, 0x04, "Ctrl+A"},
        {modifier::kShift | modifier::kCtrl, 0xF4, "Shift+Ctrl"},  // modifiers alone
        {modifier::kShift | modifier::kCtrl, 0, "Shift+Ctrl"},
        {modifier::kShift | modifier::kCtrl | modifier::kAlt | modifier::kWin, 0x3A,
         "Shift+Ctrl+Alt+Win+F1"},
        {modifier::kShift, 0xE1, "Left SHIFT"},  // the key is the modifier: named once
        {modifier::kCtrl, 0xE4, "Right CONTROL"},
        {modifier::kCtrl, 0x57, "Ctrl"},  // the key named "+" shows only the modifiers
        {0, 0x57, ""},
        {0, 0, ""},
        {modifier::kAlt, 500, "Alt"},
        {0, 0x28, "ENTER"},
    };
    for (const HotkeyCase& c : cases) {
        EXPECT_EQ(FormatHotkey(c.modifiers, c.usage), c.caption)
            << "modifiers " << c.modifiers << " usage " << c.usage;
    }
}

TEST(BindingEntries, NineInMenuOrderWithTheirIds)
{
    const auto entries = BindingEntries();
    // Fatal, because front, back and the fifth entry are read next and need a list that is not
    // empty or short.
    ASSERT_EQ(entries.size(), 9u);
    EXPECT_EQ(entries.front().caption, "Left click");
    EXPECT_EQ(entries[4].actionId, 2104);
    EXPECT_EQ(entries.back().actionId, action_id::kDisabled);
    EXPECT_EQ(BindingCaption(2106), "Scroll Up");
    // An id that has no menu entry gets an empty caption, not that of some other entry.
    EXPECT_EQ(BindingCaption(1502), "");
}

}  // namespace
}  // namespace vx7
