#include "vx7/pages/virtual_keys.h"

#include <algorithm>
#include <array>

#include "vx7/profiles/actions.h"

namespace vx7 {

namespace {

struct KeysymVk {
    std::uint32_t keysym;
    int vk;
};

// Sorted by keysym for the binary search below; letters and digits are ranges, handled first.
constexpr std::array kTable = std::to_array<KeysymVk>({
    {0x0020, 32},       // space
    {0x0021, 49},       // exclam: the 1 key
    {0x0022, 222},      // quotedbl
    {0x0023, 51},       // numbersign
    {0x0024, 52},       // dollar
    {0x0025, 53},       // percent
    {0x0026, 55},       // ampersand
    {0x0027, 222},      // apostrophe
    {0x0028, 57},       // parenleft
    {0x0029, 48},       // parenright
    {0x002a, 56},       // asterisk
    {0x002b, 187},      // plus
    {0x002c, 188},      // comma
    {0x002d, 189},      // minus
    {0x002e, 190},      // period
    {0x002f, 191},      // slash
    {0x003a, 186},      // colon
    {0x003b, 186},      // semicolon
    {0x003c, 188},      // less
    {0x003d, 187},      // equal
    {0x003e, 190},      // greater
    {0x003f, 191},      // question
    {0x0040, 50},       // at
    {0x005b, 219},      // bracketleft
    {0x005c, 220},      // backslash
    {0x005d, 221},      // bracketright
    {0x005e, 54},       // asciicircum
    {0x005f, 189},      // underscore
    {0x0060, 192},      // grave
    {0x007b, 219},      // braceleft
    {0x007c, 220},      // bar
    {0x007d, 221},      // braceright
    {0x007e, 192},      // asciitilde
    {0xfe03, 165},      // ISO_Level3_Shift (AltGr): the right Alt key
    {0xfe20, 9},        // ISO_Left_Tab: Shift+Tab
    {0xff08, 8},        // BackSpace
    {0xff09, 9},        // Tab
    {0xff0b, 12},       // Clear
    {0xff0d, 13},       // Return
    {0xff13, 19},       // Pause
    {0xff14, 145},      // Scroll_Lock
    {0xff15, 44},       // Sys_Req: Alt+Print
    {0xff1b, 27},       // Escape
    {0xff50, 36},       // Home
    {0xff51, 37},       // Left
    {0xff52, 38},       // Up
    {0xff53, 39},       // Right
    {0xff54, 40},       // Down
    {0xff55, 33},       // Prior
    {0xff56, 34},       // Next
    {0xff57, 35},       // End
    {0xff58, 12},       // Begin
    {0xff60, 41},       // Select
    {0xff61, 44},       // Print
    {0xff62, 43},       // Execute
    {0xff63, 45},       // Insert
    {0xff67, 93},       // Menu: the application key
    {0xff6a, 47},       // Help
    {0xff6b, 3},        // Break: Ctrl+Pause
    {0xff7f, 144},      // Num_Lock
    {0xff8d, 13},       // KP_Enter: Windows gives it the Enter key's code
    {0xff95, 36},       // KP_Home
    {0xff96, 37},       // KP_Left
    {0xff97, 38},       // KP_Up
    {0xff98, 39},       // KP_Right
    {0xff99, 40},       // KP_Down
    {0xff9a, 33},       // KP_Prior
    {0xff9b, 34},       // KP_Next
    {0xff9c, 35},       // KP_End
    {0xff9d, 12},       // KP_Begin
    {0xff9e, 45},       // KP_Insert
    {0xff9f, 46},       // KP_Delete
    {0xffaa, 106},      // KP_Multiply
    {0xffab, 107},      // KP_Add
    {0xffac, 108},      // KP_Separator
    {0xffad, 109},      // KP_Subtract
    {0xffae, 110},      // KP_Decimal
    {0xffaf, 111},      // KP_Divide
    {0xffe1, 160},      // Shift_L
    {0xffe2, 161},      // Shift_R
    {0xffe3, 162},      // Control_L
    {0xffe4, 163},      // Control_R
    {0xffe5, 20},       // Caps_Lock
    {0xffe7, 164},      // Meta_L: Alt with Shift on many layouts
    {0xffe8, 165},      // Meta_R
    {0xffe9, 164},      // Alt_L
    {0xffea, 165},      // Alt_R
    {0xffeb, 91},       // Super_L
    {0xffec, 92},       // Super_R
    {0xffff, 46},       // Delete
    {0x1008ff11, 174},  // XF86AudioLowerVolume
    {0x1008ff12, 173},  // XF86AudioMute
    {0x1008ff13, 175},  // XF86AudioRaiseVolume
    {0x1008ff14, 179},  // XF86AudioPlay
    {0x1008ff15, 178},  // XF86AudioStop
    {0x1008ff16, 177},  // XF86AudioPrev
    {0x1008ff17, 176},  // XF86AudioNext
    {0x1008ff18, 172},  // XF86HomePage
    {0x1008ff19, 180},  // XF86Mail
    {0x1008ff1b, 170},  // XF86Search
    {0x1008ff1d, 183},  // XF86Calculator
    {0x1008ff26, 166},  // XF86Back
    {0x1008ff27, 167},  // XF86Forward
    {0x1008ff28, 169},  // XF86Stop
    {0x1008ff29, 168},  // XF86Refresh
    {0x1008ff2f, 95},   // XF86Sleep
    {0x1008ff30, 171},  // XF86Favorites
    {0x1008ff31, 179},  // XF86AudioPause
    {0x1008ff32, 181},  // XF86AudioMedia
    {0x1008ff33, 182},  // XF86MyComputer
});

static_assert(std::is_sorted(kTable.begin(), kTable.end(),
                             [](const KeysymVk& a, const KeysymVk& b) {
                                 return a.keysym < b.keysym;
                             }));

// The Linux input code of every keyboard usage, as the kernel's USB keyboard driver maps them
// (index: usage 0x00-0xE7; 0: none). The scan code table is its inverse; where two usages share
// a code (0x31 and the ISO 0x32 are both KEY_BACKSLASH, Clear 0x9C is KEY_DELETE) the first
// usage wins, the one Windows reports for that key.
constexpr std::array<std::uint8_t, 0xE8> kInputCodeOfUsage = {
    0,   0,   0,   0,   30,  48,  46,  32,  18,  33,  34,  35,  23,  36,  37,  38,   // 0x00
    50,  49,  24,  25,  16,  19,  31,  20,  22,  47,  17,  45,  21,  44,  2,   3,    // 0x10
    4,   5,   6,   7,   8,   9,   10,  11,  28,  1,   14,  15,  57,  12,  13,  26,   // 0x20
    27,  43,  43,  39,  40,  41,  51,  52,  53,  58,  59,  60,  61,  62,  63,  64,   // 0x30
    65,  66,  67,  68,  87,  88,  99,  70,  119, 110, 102, 104, 111, 107, 109, 106,  // 0x40
    105, 108, 103, 69,  98,  55,  74,  78,  96,  79,  80,  81,  75,  76,  77,  71,   // 0x50
    72,  73,  82,  83,  86,  127, 116, 117, 183, 184, 185, 186, 187, 188, 189, 190,  // 0x60
    191, 192, 193, 194, 134, 138, 130, 132, 128, 129, 131, 137, 133, 135, 136, 113,  // 0x70
    115, 114, 0,   0,   0,   121, 0,   89,  93,  124, 92,  94,  95,  0,   0,   0,    // 0x80
    122, 123, 90,  91,  85,  0,   0,   0,   0,   0,   0,   0,   111, 0,   0,   0,    // 0x90
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,    // 0xA0
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,    // 0xB0
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,    // 0xC0
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,    // 0xD0
    29,  42,  56,  125, 97,  54,  100, 126,                                          // 0xE0
};

constexpr std::array<std::uint8_t, 256> kUsageOfInputCode = [] {
    std::array<std::uint8_t, 256> usages{};
    for (std::size_t usage = 0; usage < kInputCodeOfUsage.size(); ++usage) {
        const std::uint8_t code = kInputCodeOfUsage[usage];
        if (code != 0 && usages[code] == 0) usages[code] = static_cast<std::uint8_t>(usage);
    }
    return usages;
}();

// X keycodes and Wayland scan codes are the Linux input code + 8.
constexpr std::uint32_t kScanCodeOffset = 8;
constexpr int kKeypadEnterUsage = 0x58, kEnterVk = 13;

constexpr std::uint32_t kKeysymA = 0x41, kKeysymZ = 0x5a;
constexpr std::uint32_t kKeysymLowerA = 0x61, kKeysymLowerZ = 0x7a;
constexpr std::uint32_t kKeysym0 = 0x30, kKeysym9 = 0x39;
constexpr std::uint32_t kKeysymKp0 = 0xffb0, kKeysymKp9 = 0xffb9;
constexpr std::uint32_t kKeysymF1 = 0xffbe, kKeysymF24 = 0xffd5;
constexpr int kVkA = 65, kVk0 = 48, kVkNumpad0 = 96, kVkF1 = 112;

}  // namespace

int UsageFromScanCode(std::uint32_t scanCode)
{
    if (scanCode < kScanCodeOffset || scanCode - kScanCodeOffset >= kUsageOfInputCode.size())
        return 0;
    return kUsageOfInputCode[scanCode - kScanCodeOffset];
}

int VirtualKeyFromScanCode(std::uint32_t scanCode)
{
    const int usage = UsageFromScanCode(scanCode);
    if (usage == 0) return 0;
    // Windows gives the keypad's Enter the Enter key's code; a binding made there says ENTER.
    if (usage == kKeypadEnterUsage) return kEnterVk;
    return UsageToVk(usage);
}

bool IsCharacterUsage(int usage)
{
    return (usage >= 0x04 && usage <= 0x27) || (usage >= 0x2D && usage <= 0x38) || usage == 0x64 ||
           (usage >= 0x87 && usage <= 0x89);
}

int VirtualKeyFromKeysym(std::uint32_t keysym)
{
    if (keysym >= kKeysymA && keysym <= kKeysymZ) return kVkA + static_cast<int>(keysym - kKeysymA);
    if (keysym >= kKeysymLowerA && keysym <= kKeysymLowerZ) {
        return kVkA + static_cast<int>(keysym - kKeysymLowerA);
    }
    if (keysym >= kKeysym0 && keysym <= kKeysym9) return kVk0 + static_cast<int>(keysym - kKeysym0);
    if (keysym >= kKeysymKp0 && keysym <= kKeysymKp9) {
        return kVkNumpad0 + static_cast<int>(keysym - kKeysymKp0);
    }
    if (keysym >= kKeysymF1 && keysym <= kKeysymF24) {
        return kVkF1 + static_cast<int>(keysym - kKeysymF1);
    }
    const auto it = std::lower_bound(
        kTable.begin(), kTable.end(), keysym,
        [](const KeysymVk& entry, std::uint32_t value) { return entry.keysym < value; });
    return it != kTable.end() && it->keysym == keysym ? it->vk : 0;
}

}  // namespace vx7
