#pragma once
// Key positions and key codes of the hotkey capture.
//
// The mouse sends key positions (keyboard usages), so the capture goes by the physical key:
// the native scan code of a key event (on X11 and Wayland the Linux input code + 8) names the
// position whatever the layout. Bindings keep the virtual-key numbering: the code of that
// position on a US keyboard. X keysyms (what QKeyEvent::nativeVirtualKey carries on X) are the
// fallback for events that come without a scan code.

#include <cstdint>

namespace vx7 {

// The keyboard usage of the key at X keycode / Wayland scan code `scanCode` (Linux input code
// + 8), or 0 for a code that is no key of the keyboard page (media and browser keys, codes
// out of range).
[[nodiscard]] int UsageFromScanCode(std::uint32_t scanCode);

// The virtual-key code of the key at `scanCode`, or 0 for no keyboard key. Positions without a
// named code keep their usage in an unnamed code (see UsageToVk); the keypad's Enter is the
// Enter key's code, as Windows reports it.
[[nodiscard]] int VirtualKeyFromScanCode(std::uint32_t scanCode);

// The virtual-key code of the key that produced `keysym`, or 0 for a key the table does not
// know. Left and right Shift, Ctrl, Alt and Win stay apart; the keypad keys stay apart from
// the main keys (with Num Lock off they are the navigation keys, as on Windows). A shifted
// symbol of the US layout names its key ("!" is the 1 key).
[[nodiscard]] int VirtualKeyFromKeysym(std::uint32_t keysym);

// Whether the key at `usage` types a character whose label depends on the layout (letters,
// digits, punctuation, the ISO and international keys): those are shown with what the user's
// layout prints on them, the others by their names.
[[nodiscard]] bool IsCharacterUsage(int usage);

}  // namespace vx7
