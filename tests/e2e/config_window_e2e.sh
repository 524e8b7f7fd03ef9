#!/usr/bin/env bash
# vx7-config as a user meets it: started without the mouse, plugging and unplugging, tabs,
# Close with and without a notification area, a second start, the tray menu's Exit.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/config_common.sh"
e2e_setup

note "--help and --version need no display"
DISPLAY= "$PROGRAMS/vx7-config" --help | grep -q -- "--version" || fail "--help"
DISPLAY= "$PROGRAMS/vx7-config" --version | grep -q "^vx7-config " || fail "--version"

note "a lock and socket left by a crashed instance do not keep the program from starting"
printf '999999\nvx7-config\n%s\n' "$(hostname)" \
    >"$XDG_RUNTIME_DIR/QUORVEX VX7 GAMING MOUSE CONFIG.lock"
: >"$XDG_RUNTIME_DIR/QUORVEX VX7 GAMING MOUSE CONFIG.sock"

note "started unplugged: the no-mouse page, and the tabs do nothing"
sim_ctl unplug >/dev/null
start_config
expect_page NoDevice_Normal.bmp
click "$CONFIG_WIN" "${TAB_ADVANCED[@]}"
click "$CONFIG_WIN" "${TAB_SUPPORT[@]}"
sleep 0.3
page_is NoDevice_Normal.bmp || fail "a disabled tab changed the page"

note "plugged: the button page"
sim_ctl plug >/dev/null
expect_page Buttons_Normal.bmp
click "$CONFIG_WIN" "${TAB_SUPPORT[@]}"
expect_page Update_Normal.bmp
click "$CONFIG_WIN" "${TAB_HELP[@]}"
expect_page Support_Normal.bmp

note "unplugged: the no-mouse page again"
sim_ctl unplug >/dev/null
expect_page NoDevice_Normal.bmp
sim_ctl plug >/dev/null
expect_page Buttons_Normal.bmp

note "no notification area: Close ends the program"
click "$CONFIG_WIN" "${BTN_CLOSE[@]}"
wait_exit "$CONFIG_PID" 10
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS after Close"

note "with a tray host: Close hides, a second start shows the first and ends"
spawn trayer --edge bottom --align right --widthtype request --height 32 \
    --SetDockType false --SetPartialStrut false --transparent false
TRAYER_PID=$!
until_true 10 xdotool search --class trayer || fail "trayer did not start"
start_config
# The icon is embedded once the program has found the tray.
until_true 10 tray_icon_pos || fail "no tray icon"
click "$CONFIG_WIN" "${BTN_CLOSE[@]}"
wait_gone "$CONFIG_TITLE"
running "$CONFIG_PID" || fail "Close ended the program although a tray is there"
timeout 10 "$PROGRAMS/vx7-config"; status=$?
[ "$status" -eq 0 ] || fail "second start ended with $status"
[ "$(wait_window "$CONFIG_TITLE" 10)" = "$CONFIG_WIN" ] || fail "the first window did not show again"

note "the tray menu's Exit Software ends the program while hidden"
click "$CONFIG_WIN" "${BTN_CLOSE[@]}"
wait_gone "$CONFIG_TITLE"
read -r ix iy <<<"$(tray_icon_pos)"
[ -n "$ix" ] || fail "tray icon not found"
xdotool mousemove $((ix + 8)) $((iy + 8)) sleep 0.2 click 3
menu=""
for i in $(seq 50); do
    menu=$(tray_menu_id) && break
    sleep 0.1
done
[ -n "$menu" ] || fail "the tray menu did not open"
shot "$menu" "$E2E_TMP/menu.png"
# Dark inside, yellow frame.
inside=$(pixel "$E2E_TMP/menu.png" 3 3)
frame=$(pixel "$E2E_TMP/menu.png" 0 10)
[ "${inside%%,*}" -lt 60 ] || fail "menu not dark: $inside"
IFS=, read -r fr fg fb <<<"$frame"
[ "$fr" -gt 200 ] && [ "$fg" -gt 150 ] && [ "$fb" -lt 80 ] || fail "menu frame not yellow: $frame"
eval "$(xdotool getwindowgeometry --shell "$menu")"
# Second entry: "Exit Software".
click "$menu" $((WIDTH / 2)) $((HEIGHT * 3 / 4))
wait_exit "$CONFIG_PID" 10
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS after Exit Software"
echo "ok"
