#!/usr/bin/env bash
# vx7-config's read, save and apply flows against the emulator: values set on the sensor page
# reach the mouse and the profile file, Default brings back the factory block, failures are
# told, and Update starts the update program.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/config_common.sh"
e2e_setup

# A program folder of our own, so the update program at its fixed path is ours to watch.
FOLDER="$E2E_TMP/opt"
mkdir -p "$FOLDER/VX7 Firmware Update Tool"
cp "$PROGRAMS/vx7-config" "$FOLDER/"
ln -s "$RESOURCES" "$FOLDER/Resources"
cat >"$FOLDER/VX7 Firmware Update Tool/vx7-firmware-update" <<STANDIN
#!/bin/sh
echo "args=\$*" >"$E2E_TMP/update-started"
echo "sim=\$VX7_HID_SIMULATOR" >>"$E2E_TMP/update-started"
STANDIN
chmod +x "$FOLDER/VX7 Firmware Update Tool/vx7-firmware-update"
CONFIG_PROGRAM="$FOLDER/vx7-config"

FACTORY=$(mouse_block)
start_config
expect_page Buttons_Normal.bmp

# window pixels of the sensor page (its page starts at 3, 90)
CPI1=(142 277); FRAME1=(153 375); LIFTOFF=(867 306); ROW3=(767 312); ROW4=(767 350); SMOOTHING=(752 232); SENSOR_APPLY=(893 577); BUTTON_APPLY=(798 546)
# colour popup pixels: B2 (155, 0, 255) and Save
COLOUR_B2=(162 141); COLOUR_SAVE=(108 214)

note "sensor page: a CPI value, step 1's colour from the colour popup, smoothing, 3mm, Apply"
click "$CONFIG_WIN" "${TAB_ADVANCED[@]}"
expect_page MSensor_Normal.png
click "$CONFIG_WIN" "${CPI1[@]}"
xdotool key --clearmodifiers ctrl+a BackSpace
xdotool type --delay 30 "1250"
xdotool key Return
before=$(top_windows)
click "$CONFIG_WIN" "${FRAME1[@]}"
colour=$(new_window "$before") || fail "the colour popup did not open"
sleep 0.3
click "$colour" "${COLOUR_B2[@]}"
click "$colour" "${COLOUR_SAVE[@]}"
until_true 5 bash -c "! xwininfo -id $colour | grep -q IsViewable" || fail "the colour popup stayed open"
click "$CONFIG_WIN" "${SMOOTHING[@]}"
before=$(top_windows)
click "$CONFIG_WIN" "${LIFTOFF[@]}"
menu=$(new_window "$before") || fail "the lift-off menu did not open"
eval "$(xdotool getwindowgeometry --shell "$menu")"
click "$menu" $((WIDTH / 2)) $((HEIGHT * 3 / 4))   # "3mm", the second of two
click "$CONFIG_WIN" "${SENSOR_APPLY[@]}"
until_true 15 bash -c '[ -n "$(ls "$XDG_DATA_HOME"/Quorvex/VX7/Profiles/*.profile 2>/dev/null)" ]' \
    || fail "no profile file saved"
PROFILE=$(profile_file)
expected=$(file_block "$PROFILE")
until_true 15 bash -c "[ \"\$('$PROGRAMS/vx7-sim' ctl --socket '$VX7_HID_SIMULATOR' dump-block | tr -d ' \n' | tr A-F a-f)\" = '$expected' ]" \
    || fail "the mouse does not hold the profile's block"
[ "$expected" != "$FACTORY" ] || fail "the apply changed nothing"
json=$("$PROGRAMS/vx7ctl" profile show --json "$PROFILE" | tr -d ' \n')
# (155, 0, 255) with red in the low byte: 155 + 255 * 65536
for want in '"cpiX":[1250,' '"cpiLedColour":[16711835,' '"smoothing":1' '"liftOffCode":11'; do
    grep -qF "$want" <<<"$json" || fail "the profile file lacks $want"
done

note "button page: Scroll Up on the wheel button (row 3), Apply"
click "$CONFIG_WIN" "${TAB_BUTTONS[@]}"
expect_page Buttons_Normal.bmp
before_bind=$(mouse_block)
before=$(top_windows)
click "$CONFIG_WIN" "${ROW3[@]}"
menu=$(new_window "$before") || fail "the bind menu did not open"
eval "$(xdotool getwindowgeometry --shell "$menu")"
# Nine entries of equal height; "Scroll Up" is the sixth.
click "$menu" $((WIDTH / 2)) $((HEIGHT * 11 / 18))
note "button page: Ctrl+A through the hotkey popup on the forward button (row 4)"
before=$(top_windows)
click "$CONFIG_WIN" "${ROW4[@]}"
menu=$(new_window "$before") || fail "the bind menu of row 4 did not open"
eval "$(xdotool getwindowgeometry --shell "$menu")"
before=$(top_windows)
click "$menu" $((WIDTH / 2)) $((HEIGHT * 15 / 18))   # "Keyboard key", the eighth
hotkey=$(new_window "$before") || fail "the hotkey popup did not open"
sleep 0.3
xdotool key a
sleep 0.3
click "$hotkey" 154 158   # the popup's Ctrl box
click "$hotkey" 266 223   # Save
until_true 5 bash -c "! xwininfo -id $hotkey | grep -q IsViewable" || fail "the hotkey popup stayed open"
click "$CONFIG_WIN" "${BUTTON_APPLY[@]}"
until_true 15 bash -c "[ \"\$('$PROGRAMS/vx7-sim' ctl --socket '$VX7_HID_SIMULATOR' dump-block | tr -d ' \n' | tr A-F a-f)\" != '$before_bind' ]" \
    || fail "the binding did not reach the mouse"
# The apply's last write may still be under way: wait for the two to agree.
same_block() { [ -n "$(profile_file)" ] && [ "$(mouse_block)" = "$(file_block "$(profile_file)")" ]; }
until_true 30 same_block || fail "mouse and profile file differ"
"$PROGRAMS/vx7ctl" profile show --json "$(profile_file)" | tr -d ' \n' \
    | grep -q '"button":2,"kind":1,"code":1' || fail "row 3 is not Scroll Up in the profile"
# Keyboard kind 2, Ctrl in the modifier mask, usage 4 (A).
"$PROGRAMS/vx7ctl" profile show --json "$(profile_file)" | tr -d ' \n' \
    | grep -q '"button":3,"kind":2,"code":1,"key":4' || fail "row 4 is not Ctrl+A in the profile"

note "restart: the pages show what was applied"
page_area() { shot "$CONFIG_WIN" "$E2E_TMP/full.png"; convert "$E2E_TMP/full.png" -crop 1062x553+3+90 +repage "$1"; }
page_area "$E2E_TMP/buttons-before.png"
click "$CONFIG_WIN" "${TAB_ADVANCED[@]}"
expect_page MSensor_Normal.png
page_area "$E2E_TMP/sensor-before.png"
click "$CONFIG_WIN" "${BTN_CLOSE[@]}"   # no tray here: Close ends the program
wait_exit "$CONFIG_PID" 10
start_config
expect_page Buttons_Normal.bmp
page_area "$E2E_TMP/buttons-after.png"
click "$CONFIG_WIN" "${TAB_ADVANCED[@]}"
expect_page MSensor_Normal.png
page_area "$E2E_TMP/sensor-after.png"
for page in buttons sensor; do
    n=$(compare -metric AE -fuzz 3% "$E2E_TMP/$page-before.png" "$E2E_TMP/$page-after.png" null: 2>&1 || true)
    [ "${n%%.*}" -lt 300 ] || fail "the $page page looks different after the restart ($n pixels)"
done

note "Default on the support page, Yes: the factory block"
click "$CONFIG_WIN" "${TAB_SUPPORT[@]}"
expect_page Update_Normal.bmp
click "$CONFIG_WIN" "${SUPPORT_DEFAULT[@]}"
popup=$(wait_other_window 10)
click "$popup" 247 205
until_true 15 bash -c "[ \"\$('$PROGRAMS/vx7-sim' ctl --socket '$VX7_HID_SIMULATOR' dump-block | tr -d ' \n' | tr A-F a-f)\" = '$FACTORY' ]" \
    || fail "Default did not bring back the factory block"

note "a transfer that fails for good: Apply Failed, and the program runs on"
click "$CONFIG_WIN" "${TAB_BUTTONS[@]}"
expect_page Buttons_Normal.bmp
sim_ctl fail 1 general >/dev/null
click "$CONFIG_WIN" "${BUTTON_APPLY[@]}"
box=$(wait_other_window 15)
eval "$(xdotool getwindowgeometry --shell "$box")"
[ "$WIDTH" -lt 600 ] || fail "not a message box: ${WIDTH}x$HEIGHT"
shot "$box" "$E2E_TMP/apply-failed.png"
xdotool mousemove --window "$box" 5 5 sleep 0.1 key Return
until_true 10 bash -c "! xdotool search --onlyvisible --name '^$CONFIG_TITLE\$' | grep -vx '$CONFIG_WIN' | grep -q ." \
    || fail "the message box did not close"
running "$CONFIG_PID" || fail "the program ended after a failed apply"

note "Update starts the update program with 0"
click "$CONFIG_WIN" "${TAB_SUPPORT[@]}"
expect_page Update_Normal.bmp
click "$CONFIG_WIN" "${SUPPORT_UPDATE[@]}"
until_true 10 test -s "$E2E_TMP/update-started" || fail "the update program was not started"
grep -qx "args=0" "$E2E_TMP/update-started" || fail "arguments: $(cat "$E2E_TMP/update-started")"
grep -qx "sim=$VX7_HID_SIMULATOR" "$E2E_TMP/update-started" || fail "environment not inherited"

note "apply with the mouse gone unseen: the no-mouse popup, nothing else"
click "$CONFIG_WIN" "${TAB_BUTTONS[@]}"
expect_page Buttons_Normal.bmp
# The emulator ends without a removal reaching the window: the next apply finds no mouse.
kill "${E2E_PIDS[1]}"; wait "${E2E_PIDS[1]}" 2>/dev/null || true
click "$CONFIG_WIN" "${BUTTON_APPLY[@]}"
popup=$(wait_other_window 15)
eval "$(xdotool getwindowgeometry --shell "$popup")"
[ "${WIDTH}x$HEIGHT" = "400x240" ] || fail "not the no-mouse popup: ${WIDTH}x$HEIGHT"
click "$popup" 344 204
until_true 10 bash -c "! xdotool search --onlyvisible --name '^$CONFIG_TITLE\$' | grep -vx '$CONFIG_WIN' | grep -q ." \
    || fail "the popup did not close, or a second window followed it"
running "$CONFIG_PID" || fail "the program ended"
echo "ok"
