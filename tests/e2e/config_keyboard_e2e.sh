#!/usr/bin/env bash
# vx7-config used with the keyboard alone: Tab to the sensor tab, a CPI step with the arrow
# key, step 1's colour from its frame and the colour popup, 3mm from the lift-off combo, Apply;
# the emulated mouse then holds that block. No control is ringed before the first Tab.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/config_common.sh"
e2e_setup

FACTORY=$(mouse_block)
before_cpi=$("$PROGRAMS/vx7ctl" show | sed -n 's/^cpi 1: \(-\?[0-9]*\).*/\1/p')
[ -n "$before_cpi" ] || fail "vx7ctl show gave no CPI 1"
start_config
expect_page Buttons_Normal.bmp
# The pointer away from the window, and the keyboard given to it.
xdotool mousemove 1270 1010
xdotool windowfocus --sync "$CONFIG_WIN"
sleep 0.3
keys() { xdotool key --delay 60 "$@"; sleep 0.2; }
# The amber of the focus ring, at the middle of a control's top edge one pixel in.
RING="253,196,21"

note "before any key: no ring on the strip"
shot "$CONFIG_WIN" "$E2E_TMP/start.png"
for x in 134 401 668 935; do
    [ "$(pixel "$E2E_TMP/start.png" "$x" 33)" != "$RING" ] || fail "a ring at start ($x)"
done

note "Tab, Tab: the Advanced tab, ringed; Space shows the sensor page"
keys Tab Tab
shot "$CONFIG_WIN" "$E2E_TMP/tabbed.png"
# The Advanced tab stands at (340, 32): its ring runs one pixel inside its top edge.
[ "$(pixel "$E2E_TMP/tabbed.png" 401 33)" = "$RING" ] || fail "no focus ring on the Advanced tab"
keys space
expect_page MSensor_Normal.png

note "on into the page: step 1's frame, its CPI field, one step up"
keys Tab Tab Tab Tab Tab   # Support, Help, Min, Close, frame 1
keys Tab                   # CPI 1
keys Up
keys shift+Tab             # back to the frame

note "Space on the frame: the colour popup on A1; Tab to A2, Space, on to Save, Enter"
before=$(top_windows)
keys space
colour=$(new_window "$before") || fail "the colour popup did not open"
xdotool windowfocus --sync "$colour" 2>/dev/null || true
sleep 0.3
keys Tab space
keys Tab Tab Tab Tab Tab Tab Tab
keys Return
until_true 5 bash -c "! xwininfo -id $colour | grep -q IsViewable" || fail "the colour popup stayed open"
xdotool windowfocus --sync "$CONFIG_WIN"
sleep 0.3

note "on to lift-off: Alt+Down, Down, Enter picks 3mm; Tab, Tab, Space is Apply"
for i in $(seq 20); do keys Tab; done
before=$(top_windows)
keys alt+Down
menu=$(new_window "$before") || fail "the lift-off menu did not open from the keyboard"
keys Down Return
until_true 5 bash -c "! xwininfo -id $menu | grep -q IsViewable" || fail "the lift-off menu stayed open"
keys Tab Tab space

until_true 15 bash -c '[ -n "$(ls "$XDG_DATA_HOME"/Quorvex/VX7/Profiles/*.profile 2>/dev/null)" ]' \
    || fail "no profile file saved"
expected=$(file_block "$(profile_file)")
until_true 15 bash -c "[ \"\$('$PROGRAMS/vx7-sim' ctl --socket '$VX7_HID_SIMULATOR' dump-block | tr -d ' \n' | tr A-F a-f)\" = '$expected' ]" \
    || fail "the mouse does not hold the profile's block"
[ "$expected" != "$FACTORY" ] || fail "the keys changed nothing"
shown=$("$PROGRAMS/vx7ctl" show)
echo "$shown" | head -6
want_cpi=$((before_cpi + 50))
grep -q "^cpi 1: $want_cpi on " <<<"$shown" || fail "CPI 1 is not $want_cpi on the mouse"
grep -qi "^cpi 1: .*\(green\|00ff00\|0, 255, 0\)" <<<"$shown" || fail "step 1 is not green (A2) on the mouse"
grep -q "^lift-off: 3" <<<"$shown" || fail "lift-off is not 3mm on the mouse"
echo "ok"
