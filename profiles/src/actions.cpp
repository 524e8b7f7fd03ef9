/*
 * Translates between the numeric action ids of the menus and the kind and code pair a button
 * binding stores, and between virtual-key codes and HID keyboard usages. Constant tables drive it
 * all: a function scans a table for the first match and falls back to a fixed answer, so no call
 * depends on an earlier one. Storing an action takes ActionKindOf and ActionCodeOf; reading it
 * back takes ActionIdOf. The text functions at the end build on the key tables, going from usage
 * to virtual key to name, and the returned views point at constants that last as long as the
 * program.
 */
#include "vx7/profiles/actions.h"

#include <array>
#include <cstdint>
#include <utility>

namespace vx7 {
namespace {

// A run of action ids, both ends included, that share one kind.
struct IdRange {
    int first;
    int last;
    int kind;
};

// The ranges do not overlap, so their order does not matter. There are gaps, for example 2500, and
// ActionKindOf answers kDisabled for them.
constexpr IdRange kKindRanges[] = {
    {0, 0, action_kind::kDisabled},
    {1, 1, action_kind::kButtonDefault},
    // 1000 is the menu entry that opens the hotkey popup; 1002 on are keys.
    {1000, 1999, action_kind::kKeyboardKey},
    {2000, 2099, action_kind::kCpiFunction},
    {2100, 2105, action_kind::kMouseButton},
    {2106, 2109, action_kind::kWheel},
    {2200, 2299, action_kind::kMultimedia},
    {2300, 2399, action_kind::kOnboardProfile},
    {2400, 2499, action_kind::kSkype},
    {2700, 2714, action_kind::kWindowsHotkey},
    {2800, 2810, action_kind::kGroup2800},
    {3000, 3999, action_kind::kDisabled},
    {4000, 4999, action_kind::kMacro},
    {5000, 5999, action_kind::kOpenFile},
    {6000, 6999, action_kind::kTextBlock},
};

// Id/code pairs of the groups whose codes are listed one by one.
struct IdCode {
    int id;
    int code;
};

// Must agree with kIdsByCode, which is searched the other way. A code added only here would be
// stored but read back as the left click. Codes repeat between groups (2005, 2101 and 2106 all
// have 1), so a code means nothing without its kind.
constexpr IdCode kListedCodes[] = {
    // CPI functions
    {2002, 240},
    {2003, 242},
    {2004, 0},
    {2005, 1},
    {2006, 2},
    {2007, 241},
    {2008, 243},
    // mouse buttons
    {2100, 255},
    {2101, 1},
    {2102, 2},
    {2103, 4},
    {2104, 8},
    {2105, 16},
    // wheel
    {2106, 1},
    {2107, 255},
    {2108, 2},
    {2109, 254},
    // multimedia keys: HID consumer usages
    {2201, 0xCD},
    {2202, 0xB7},
    {2203, 0xB6},
    {2204, 0xB5},
    {2205, 0xE9},
    {2206, 0xEA},
    {2207, 0xE2},
    // on-board profile functions
    {2301, 240},
    {2302, 242},
    {2303, 0},
    {2304, 1},
    {2305, 2},
    {2306, 3},
    {2307, 4},
    {2308, 241},
    {2309, 243},
    // Skype functions
    {2401, 65},
    {2402, 66},
    {2403, 67},
    {2404, 68},
    {2405, 69},
    {2406, 70},
    // Windows hotkeys
    {2701, 113},
    {2702, 114},
    {2703, 115},
    {2704, 116},
    {2705, 117},
    {2706, 118},
    {2707, 119},
    {2708, 120},
    {2709, 121},
    {2710, 122},
    {2711, 123},
    {2712, 125},
    {2713, 126},
    {2714, 127},
};

// Also a genuine code: 2100 and 2107 list 255 themselves, so a result of 255 does not prove that
// the id was unknown.
constexpr int kNoCode = 255;

// The reading direction: per kind, code -> id; codes not listed give 2101.
struct KindCodeId {
    int kind;
    int code;
    int id;
};

// The reverse of kListedCodes, with the kind as part of the search key: code 2 is 2102 for a mouse
// button but 2108 for the wheel. 2101 has no row because the fallback of ActionIdOf supplies it;
// 2100 has none either, so its code 255 reads back as the left click.
constexpr KindCodeId kIdsByCode[] = {
    {action_kind::kMouseButton, 2, 2102},
    {action_kind::kMouseButton, 4, 2103},
    {action_kind::kMouseButton, 8, 2104},
    {action_kind::kMouseButton, 16, 2105},
    {action_kind::kWheel, 1, 2106},
    {action_kind::kWheel, 2, 2108},
    {action_kind::kWheel, 254, 2109},
    {action_kind::kWheel, 255, 2107},
    {action_kind::kOnboardProfile, 0, 2303},
    {action_kind::kOnboardProfile, 1, 2304},
    {action_kind::kOnboardProfile, 2, 2305},
    {action_kind::kOnboardProfile, 3, 2306},
    {action_kind::kOnboardProfile, 4, 2307},
    {action_kind::kOnboardProfile, 240, 2301},
    {action_kind::kOnboardProfile, 241, 2308},
    {action_kind::kOnboardProfile, 242, 2302},
    {action_kind::kOnboardProfile, 243, 2309},
    {action_kind::kCpiFunction, 0, 2004},
    {action_kind::kCpiFunction, 1, 2005},
    {action_kind::kCpiFunction, 2, 2006},
    {action_kind::kCpiFunction, 240, 2002},
    {action_kind::kCpiFunction, 241, 2007},
    {action_kind::kCpiFunction, 242, 2003},
    {action_kind::kCpiFunction, 243, 2008},
    {action_kind::kSkype, 65, 2401},
    {action_kind::kSkype, 66, 2402},
    {action_kind::kSkype, 67, 2403},
    {action_kind::kSkype, 68, 2404},
    {action_kind::kSkype, 69, 2405},
    {action_kind::kSkype, 70, 2406},
    {action_kind::kWindowsHotkey, 113, 2701},
    {action_kind::kWindowsHotkey, 114, 2702},
    {action_kind::kWindowsHotkey, 115, 2703},
    {action_kind::kWindowsHotkey, 116, 2704},
    {action_kind::kWindowsHotkey, 117, 2705},
    {action_kind::kWindowsHotkey, 118, 2706},
    {action_kind::kWindowsHotkey, 119, 2707},
    {action_kind::kWindowsHotkey, 120, 2708},
    {action_kind::kWindowsHotkey, 121, 2709},
    {action_kind::kWindowsHotkey, 122, 2710},
    {action_kind::kWindowsHotkey, 123, 2711},
    {action_kind::kWindowsHotkey, 125, 2712},
    {action_kind::kWindowsHotkey, 126, 2713},
    {action_kind::kWindowsHotkey, 127, 2714},
    {action_kind::kMultimedia, 205, 2201},
    {action_kind::kMultimedia, 183, 2202},
    {action_kind::kMultimedia, 182, 2203},
    {action_kind::kMultimedia, 181, 2204},
    {action_kind::kMultimedia, 233, 2205},
    {action_kind::kMultimedia, 234, 2206},
    {action_kind::kMultimedia, 226, 2207},
};

// Codes of id 1 (the button's own function) by button number 0-6.
constexpr std::array<int, 7> kButtonDefaultCodes{1, 2, 4, 16, 8, 240, 242};

// Virtual-key code -> HID keyboard usage; every code not listed maps to itself. The last rows
// are keys whose code, taken as a usage, is another key (F17 would be Volume Up): CLEAR, SELECT,
// EXECUTE and HELP have usages of their own, and F13-F24 are 0x68-0x73.
constexpr std::pair<int, int> kVkUsage[] = {
    {8, 42},     {9, 43},     {13, 40},    {27, 41},    {32, 44},    {3, 72},     {19, 72},
    {20, 57},    {33, 75},    {34, 78},    {35, 77},    {36, 74},    {37, 80},    {38, 82},
    {39, 79},    {40, 81},    {44, 70},    {45, 73},    {46, 76},    {48, 39},    {49, 30},
    {50, 31},    {51, 32},    {52, 33},    {53, 34},    {54, 35},    {55, 36},    {56, 37},
    {57, 38},    {65, 4},     {66, 5},     {67, 6},     {68, 7},     {69, 8},     {70, 9},
    {71, 10},    {72, 11},    {73, 12},    {74, 13},    {75, 14},    {76, 15},    {77, 16},
    {78, 17},    {79, 18},    {80, 19},    {81, 20},    {82, 21},    {83, 22},    {84, 23},
    {85, 24},    {86, 25},    {87, 26},    {88, 27},    {89, 28},    {90, 29},    {91, 227},
    {92, 231},   {93, 101},   {96, 98},    {97, 89},    {98, 90},    {99, 91},    {100, 92},
    {101, 93},   {102, 94},   {103, 95},   {104, 96},   {105, 97},   {106, 85},   {107, 87},
    {109, 86},   {110, 99},   {111, 84},   {112, 58},   {113, 59},   {114, 60},   {115, 61},
    {116, 62},   {117, 63},   {118, 64},   {119, 65},   {120, 66},   {121, 67},   {122, 68},
    {123, 69},   {144, 83},   {145, 71},   {160, 225},  {161, 229},  {162, 224},  {163, 228},
    {164, 226},  {165, 230},  {174, 129},  {175, 128},  {186, 51},   {187, 46},   {188, 54},
    {189, 45},   {190, 55},   {191, 56},   {192, 53},   {219, 47},   {220, 49},   {221, 48},
    {222, 52},   {12, 0x9C},  {41, 0x77},  {43, 0x74},  {47, 0x75},  {124, 0x68}, {125, 0x69},
    {126, 0x6A}, {127, 0x6B}, {128, 0x6C}, {129, 0x6D}, {130, 0x6E}, {131, 0x6F}, {132, 0x70},
    {133, 0x71}, {134, 0x72}, {135, 0x73},
};

// Pause is the key a user means by usage 72; virtual-key 3 (Break) shares the usage.
constexpr int kPauseVk = 19;
constexpr int kPauseUsage = 72;

struct VkName {
    int vk;
    std::string_view text;
};

// Names of the keys that KeyName does not compute from a range; a row for a digit, letter,
// number-pad or function key would never be reached. Some texts occur twice ("+" is 107 and 187,
// "-" is 109 and 189), so a name alone does not identify a key. The trailing blanks in "UP ARROW "
// and "Volume Up " are part of the text callers receive.
constexpr VkName kKeyNames[] = {
    {1, "Left Button"},
    {2, "Right Button"},
    {4, "Middle Button"},
    {8, "BACK"},
    {9, "TAB"},
    {12, "CLEAR"},
    {13, "ENTER"},
    {19, "PAUSE"},
    {20, "CAPS LOCK"},
    {27, "ESC"},
    {32, "SPACE"},
    {33, "PAGE UP"},
    {34, "PAGE DOWN"},
    {35, "END"},
    {36, "HOME"},
    {37, "LEFT ARROW"},
    {38, "UP ARROW "},
    {39, "RIGHT ARROW"},
    {40, "DOWN ARROW"},
    {41, "SELECT"},
    {42, "PRINT"},
    {43, "EXECUTE"},
    {44, "PRINT SCREEN"},
    {45, "INS"},
    {46, "DEL"},
    {47, "HELP"},
    {91, "Left Window"},
    {92, "Right Window"},
    {93, "Application"},
    {106, "*"},
    {107, "+"},
    {109, "-"},
    {110, "."},
    {111, "/"},
    {144, "NUM LOCK"},
    {145, "SCROLL LOCK"},
    {160, "Left SHIFT"},
    {161, "Right SHIFT"},
    {162, "Left CONTROL"},
    {163, "Right CONTROL"},
    {164, "Left ALT"},
    {165, "Right ALT"},
    {166, "Browser Back"},
    {167, "Browser Forward"},
    {168, "Browser Refresh"},
    {174, "Volume Down"},
    {175, "Volume Up "},
    {186, ";"},
    {187, "+"},
    {188, ","},
    {189, "-"},
    {190, "."},
    {191, "/"},
    {192, "`"},
    {219, "["},
    {220, "\\"},
    {221, "]"},
    {222, "'"},
    {255, "Fn"},
};

// Indexed by distance from the first virtual-key code of its range, as are the three tables below,
// so the order of the characters and entries matters.
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kNumPad[] = {"NUM 0", "NUM 1", "NUM 2", "NUM 3", "NUM 4",
                                        "NUM 5", "NUM 6", "NUM 7", "NUM 8", "NUM 9"};
constexpr std::string_view kFunctionKeys[] = {
    "F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",  "F9",  "F10", "F11", "F12",
    "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};

// Tells whether a number is a virtual-key code with a row of its own in kVkUsage. UsageToVk needs
// this besides KeyName because a listed code may have no name, such as 3.
bool IsListedVk(int virtualKey)
{
    for (const auto& entry : kVkUsage) {
        if (entry.first == virtualKey) return true;
    }
    return false;
}

}  // namespace

int ActionKindOf(int actionId)
{
    for (const IdRange& range : kKindRanges) {
        if (actionId >= range.first && actionId <= range.last) return range.kind;
    }
    return action_kind::kDisabled;
}

// The button number counts only for the button's own function; every other id gives the same code
// whatever the button.
int ActionCodeOf(int actionId, int button)
{
    if (actionId == action_id::kButtonDefault) {
        // Buttons 3 and 4 give 16 and 8, in that order, matching the default bindings of the
        // record. The range check keeps a bad button number from indexing outside the array.
        if (button >= 0 && button < static_cast<int>(kButtonDefaultCodes.size())) {
            return kButtonDefaultCodes[static_cast<std::size_t>(button)];
        }
        return kNoCode;
    }
    if (actionId >= 1000 && actionId <= 1999) return actionId - action_id::kKeyboardBase;
    // ActionKindOf reports kDisabled for these ids, so ActionIdOf cannot recover them from the
    // stored pair; only the code computed here tells the keys apart.
    if (actionId >= 3000 && actionId <= 3999)
        return VkToUsage(actionId - action_id::kVirtualKeyBase);
    if (actionId >= 4000 && actionId <= 4999) return actionId - action_id::kMacroBase;
    if (actionId >= 5000 && actionId <= 5999) return actionId - action_id::kOpenFileBase;
    if (actionId >= 6000 && actionId <= 6999) return actionId - action_id::kTextBlockBase;
    for (const IdCode& entry : kListedCodes) {
        if (entry.id == actionId) return entry.code;
    }
    return kNoCode;
}

// The reverse of ActionKindOf and ActionCodeOf, though not for every id: several ids can share one
// stored pair, and then one fixed id comes back.
int ActionIdOf(int code, int kind)
{
    // Only the low 16 bits count, read as signed: 0x10001 is looked up as 1, and 0xFFFF becomes
    // -1.
    const int code16 = static_cast<std::int16_t>(static_cast<std::uint16_t>(code));
    // Only the low 8 bits of the kind count, so 0x109 is treated as 9.
    const int kind8 = static_cast<std::uint8_t>(kind);
    switch (kind8) {
        case action_kind::kKeyboardKey:
            return code16 + action_id::kKeyboardBase;
        case action_kind::kMacro:
            return code16 + action_id::kMacroBase;
        case action_kind::kOpenFile:
            return code16 + action_id::kOpenFileBase;
        case action_kind::kTextBlock:
            return code16 + action_id::kTextBlockBase;
        // The code is ignored, so any id from 2800 to 2810 reads back as 2800.
        case action_kind::kGroup2800:
            return 2800;
        case action_kind::kDisabled:
            return action_id::kDisabled;
        default:
            break;
    }
    for (const KindCodeId& entry : kIdsByCode) {
        if (entry.kind == kind8 && entry.code == code16) return entry.id;
    }
    return action_id::kLeftClick;
}

// The order of the steps matters: the table goes first, so that F13 (124) gives 0x68 and not its
// own number, and the identity answer comes last, when nothing else claims the code.
int VkToUsage(int virtualKey)
{
    for (const auto& [vk, usage] : kVkUsage) {
        if (vk == virtualKey) return usage;
    }
    // Undoes the offset that UsageToVk adds, so a usage without a key in the table survives the
    // trip there and back.
    if (virtualKey >= kUnnamedUsageVkBase && virtualKey <= kUnnamedUsageVkBase + 0xFF)
        return virtualKey - kUnnamedUsageVkBase;
    // A named key without a keyboard usage (mouse buttons, browser keys, Fn): no key at all,
    // never the usage that happens to carry its number.
    if (!KeyName(virtualKey).empty()) return 0;
    // Reached only by codes that are neither listed nor named, such as 200, which stays 200.
    return virtualKey;
}

// The reverse of VkToUsage. A usage that no table row has must not come back as a bare number that
// already means another key, or storing it again would change the binding.
int UsageToVk(int usage)
{
    // Must come before the search: the row for virtual key 3 stands ahead of the one for 19, so
    // the loop would answer 3.
    if (usage == kPauseUsage) return kPauseVk;
    for (const auto& [vk, u] : kVkUsage) {
        if (u == usage) return vk;
    }
    // A usage no key of the table has, whose number is a named or listed virtual-key code
    // (124 is Copy, not F13): a code of its own that names nothing and gives the usage back.
    if (usage > 0 && usage <= 0xFF && (IsListedVk(usage) || !KeyName(usage).empty()))
        return kUnnamedUsageVkBase + usage;
    // Zero, numbers outside 1-255, and numbers that are no known virtual-key code pass through
    // unchanged.
    return usage;
}

// Empty for a code without a name; VkToUsage and UsageToVk rely on that to tell named keys from
// bare numbers.
std::string_view KeyName(int virtualKey)
{
    if (virtualKey >= 48 && virtualKey <= 57) return kDigits.substr(virtualKey - 48, 1);
    if (virtualKey >= 65 && virtualKey <= 90) return kLetters.substr(virtualKey - 65, 1);
    if (virtualKey >= 96 && virtualKey <= 105) return kNumPad[virtualKey - 96];
    if (virtualKey >= 112 && virtualKey <= 135) return kFunctionKeys[virtualKey - 112];
    for (const VkName& entry : kKeyNames) {
        if (entry.vk == virtualKey) return entry.text;
    }
    return {};
}

namespace {
// Captions are looked up by exact id, so an id without a row here, such as 2108, has no caption
// even though it has a kind and a code.
constexpr BindingEntry kBindingEntries[] = {
    {"Left click", 2101},
    {"Right click", 2102},
    {"Middle click", 2103},
    {"IE Forward", 2105},
    {"IE Backward", 2104},
    {"Scroll Up", 2106},
    {"Scroll Down", 2107},
    {"Keyboard key", action_id::kKeyboardMenu},
    {"Disable button", action_id::kDisabled},
};
}  // namespace

std::span<const BindingEntry> BindingEntries()
{
    return kBindingEntries;
}

std::string_view BindingCaption(int actionId)
{
    for (const BindingEntry& entry : kBindingEntries) {
        if (entry.actionId == actionId) return entry.caption;
    }
    return {};
}

// Leaves out keys that have a name but no keyboard usage: 255 is "Fn" to KeyName, yet VkToUsage
// gives 0 for it, so the result here is empty.
std::string_view BindableKeyName(int virtualKey)
{
    if (VkToUsage(virtualKey) == 0) return {};
    return KeyName(virtualKey);
}

// Each prefix ends in "+", ready for a key name to follow. The order is fixed as Shift, Ctrl, Alt,
// Win, whatever the bit values.
std::string HotkeyModifiersText(int modifierBits, int usage)
{
    // A modifier is not named twice when the key itself is that modifier (left or right).
    struct Prefix {
        int bit;
        int leftUsage;
        std::string_view text;
    };
    constexpr Prefix kPrefixes[] = {{modifier::kShift, 0xE1, "Shift+"},
                                    {modifier::kCtrl, 0xE0, "Ctrl+"},
                                    {modifier::kAlt, 0xE2, "Alt+"},
                                    {modifier::kWin, 0xE3, "Win+"}};
    std::string text;
    for (const Prefix& prefix : kPrefixes) {
        // The right-hand modifier's usage is the left one plus 4: with Shift and Ctrl set and
        // usage 0xE4 (right control), only "Shift+" is written.
        if ((modifierBits & prefix.bit) != 0 && usage != prefix.leftUsage &&
            usage != prefix.leftUsage + 4) {
            text += prefix.text;
        }
    }
    return text;
}

// With modifiers and no key, the "+" left at the end is trimmed: Shift and Ctrl with usage 0 give
// "Shift+Ctrl".
std::string FormatHotkey(int modifierBits, int usage)
{
    std::string text = HotkeyModifiersText(modifierBits, usage);
    if (usage > 0 && usage != 500) text += KeyName(UsageToVk(usage));
    // Nothing but "+" signs, or no text at all, gives an empty result, so a key named "+" without
    // modifiers shows as nothing.
    if (const auto lastKept = text.find_last_not_of('+'); lastKept == std::string::npos) {
        text.clear();
    } else if (lastKept + 1 < text.size()) {
        // A trailing run is cut before its first "+": "Ctrl++" (a key named "+") is "Ctrl".
        text.resize(lastKept + 1);
    }
    return text;
}

}  // namespace vx7
