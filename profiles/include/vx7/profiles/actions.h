#pragma once
// Button actions: the action ids the pages work with, the device kinds and codes that the
// record and the mouse hold, virtual-key codes against HID keyboard usages, and key names.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vx7 {

// Device action kinds.
namespace action_kind {
inline constexpr int kMouseButton = 0;
inline constexpr int kWheel = 1;
inline constexpr int kKeyboardKey = 2;
inline constexpr int kMacro = 3;
inline constexpr int kOnboardProfile = 8;
inline constexpr int kCpiFunction = 9;
inline constexpr int kGroup2800 = 12;
inline constexpr int kOpenFile = 19;
inline constexpr int kSkype = 20;
inline constexpr int kTextBlock = 22;
inline constexpr int kWindowsHotkey = 24;
inline constexpr int kButtonDefault = 31;
inline constexpr int kMultimedia = 32;
inline constexpr int kDisabled = 255;
}  // namespace action_kind

// Well-known action ids.
namespace action_id {
inline constexpr int kDisabled = 0;
inline constexpr int kButtonDefault = 1;
inline constexpr int kKeyboardMenu = 1000;
inline constexpr int kKeyboardBase = 1002;  // + virtual-key code
inline constexpr int kModifiersOnly = 1502;
inline constexpr int kLeftClick = 2101;
inline constexpr int kCpiCycle = 2007;
inline constexpr int kVirtualKeyBase = 3002;
inline constexpr int kMacroBase = 4002;
inline constexpr int kOpenFileBase = 5002;
inline constexpr int kTextBlockBase = 6002;
}  // namespace action_id

// Modifier mask of keyboard bindings, the bit order of a USB keyboard report's modifier byte.
namespace modifier {
inline constexpr int kCtrl = 1;
inline constexpr int kShift = 2;
inline constexpr int kAlt = 4;
inline constexpr int kWin = 8;
}  // namespace modifier

[[nodiscard]] int ActionKindOf(int actionId);
// The button number (0-6) matters only for id 1, the button's own default function.
[[nodiscard]] int ActionCodeOf(int actionId, int button);
// The code is taken as a signed 16-bit number, the kind as a byte.
[[nodiscard]] int ActionIdOf(int code, int kind);

// A usage that no key of the table has but whose number is a named virtual-key code reads as
// this base + the usage: a code without a name that gives the usage back, so a binding read
// from the mouse is neither shown as another key nor changed when it is stored again.
inline constexpr int kUnnamedUsageVkBase = 0x200;

// Named keys map to the keyboard usage of that key, and back; a named key that has no keyboard
// usage (the mouse buttons, the browser keys, Fn) gives 0. Other codes map to themselves.
[[nodiscard]] int VkToUsage(int virtualKey);
[[nodiscard]] int UsageToVk(int usage);
// Empty for codes without a name.
[[nodiscard]] std::string_view KeyName(int virtualKey);
// The name of a key that a keyboard binding can hold: KeyName when the key has a usage,
// else empty.
[[nodiscard]] std::string_view BindableKeyName(int virtualKey);

// One entry of the binding menus of the side and wheel buttons: what the user reads and the
// action id behind it.
struct BindingEntry {
    std::string_view caption;
    int actionId;
};
// The nine entries of the menus of buttons 3 to 5, in menu order ("Keyboard key" opens the
// hotkey capture and is never stored).
[[nodiscard]] std::span<const BindingEntry> BindingEntries();
// The caption of a menu entry's action id; empty when no entry has that id.
[[nodiscard]] std::string_view BindingCaption(int actionId);

// The caption of a keyboard binding: the modifiers that are not the key itself ("Shift+",
// "Ctrl+", "Alt+", "Win+"), then the key's name; a trailing run of "+" is cut. A usage of 0
// or 500 names no key.
[[nodiscard]] std::string FormatHotkey(int modifierBits, int usage);
// The modifiers part of that caption alone ("Shift+Ctrl+"), with the same rule for a key that
// is itself a modifier.
[[nodiscard]] std::string HotkeyModifiersText(int modifierBits, int usage);

}  // namespace vx7
