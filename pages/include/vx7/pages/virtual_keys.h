#pragma once
// X keysyms (what QKeyEvent::nativeVirtualKey carries on X) to Windows virtual-key codes, the
// codes keyboard bindings are stored with.

#include <cstdint>

namespace vx7 {

// The virtual-key code of the key that produced `keysym`, or 0 for a key the table does not
// know. Left and right Shift, Ctrl, Alt and Win stay apart; the keypad keys stay apart from
// the main keys (with Num Lock off they are the navigation keys, as on Windows). A shifted
// symbol of the US layout names its key ("!" is the 1 key).
[[nodiscard]] int VirtualKeyFromKeysym(std::uint32_t keysym);

}  // namespace vx7
