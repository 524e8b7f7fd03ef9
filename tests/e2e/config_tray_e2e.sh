#!/usr/bin/env bash
# vx7-config's notification icon under both kinds of tray: an XEmbed tray (trayer) and a
# StatusNotifierItem host on a private D-Bus session. A single click and a double-click show
# the window, the menu opens beside the icon and not over it, the right button picks nothing
# in it; and a mouse plugged in while the window is hidden is there when it comes back.
if [ -z "${VX7_E2E_OWN_BUS:-}" ]; then
    VX7_E2E_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/config_common.sh"
e2e_setup
SNI_HOST="/usr/bin/python3 $(dirname "$0")/sni_host.py"

# icon_rect: "X Y W H" of the program's icon embedded in trayer.
icon_rect() {
    xwininfo -root -tree | sed -n 's/.*"vx7-config": ("vx7-config" "vx7-config")  \([0-9]*\)x\([0-9]*\)+0+0  +\([0-9]*\)+\([0-9]*\).*/\3 \4 \1 \2/p' |
        awk '$3 < 64 && $4 < 64 {print; exit}' | grep .
}
# open_menu: the id of the tray menu while it is on screen.
open_menu() {
    local id
    id=$(tray_menu_id) || return 1
    xwininfo -id "$id" | grep -q "IsViewable" || return 1
    echo "$id"
}
wait_menu() {
    local i id
    for i in $(seq 50); do id=$(open_menu) && { echo "$id"; return 0; }; sleep 0.1; done
    fail "the tray menu did not open"
}
# menu_clear_of LEFT TOP RIGHT BOTTOM: the open menu shares no pixel with that rectangle, and
# is near it (beside it, not somewhere else on the screen).
menu_clear_of() {
    local menu=$1 l=$2 t=$3 r=$4 b=$5
    eval "$(xdotool getwindowgeometry --shell "$menu")"
    MENU_X=$X MENU_Y=$Y MENU_W=$WIDTH MENU_H=$HEIGHT
    if [ $((X + WIDTH)) -gt "$l" ] && [ "$X" -le "$r" ] && [ $((Y + HEIGHT)) -gt "$t" ] &&
        [ "$Y" -le "$b" ]; then
        fail "the menu ($X,$Y ${WIDTH}x$HEIGHT) lies over the icon ($l,$t-$r,$b)"
    fi
    local dx=0 dy=0
    [ $((X + WIDTH)) -le "$l" ] && dx=$((l - X - WIDTH))
    [ "$X" -gt "$r" ] && dx=$((X - r))
    [ $((Y + HEIGHT)) -le "$t" ] && dy=$((t - Y - HEIGHT))
    [ "$Y" -gt "$b" ] && dy=$((Y - b))
    [ "$dx" -le 8 ] && [ "$dy" -le 8 ] || fail "the menu ($X,$Y) is not beside the icon"
}
# The look of the bind menu: dark inside, yellow frame.
menu_looks_right() {
    shot "$1" "$E2E_TMP/menu.png"
    local inside frame fr fg fb
    inside=$(pixel "$E2E_TMP/menu.png" 3 3)
    frame=$(pixel "$E2E_TMP/menu.png" 0 10)
    [ "${inside%%,*}" -lt 60 ] || fail "menu not dark: $inside"
    IFS=, read -r fr fg fb <<<"$frame"
    [ "$fr" -gt 200 ] && [ "$fg" -gt 150 ] && [ "$fb" -lt 80 ] || fail "menu frame not yellow: $frame"
}
# at_entry MENU N: moves the pointer onto entry N (0 Config Mouse, 1 Exit Software).
at_entry() {
    xdotool mousemove $((MENU_X + MENU_W / 2)) $((MENU_Y + 4 + 8 + 16 * $2)) sleep 0.2
}
# hidden_and_running: the window is hidden and the program still runs.
hidden_and_running() {
    sleep 0.5
    running "$CONFIG_PID" || fail "the program ended"
    ! xdotool search --onlyvisible --name "^${CONFIG_TITLE}\$" >/dev/null 2>&1 ||
        fail "the window showed"
}

note "XEmbed tray (trayer): the icon is embedded"
spawn trayer --edge bottom --align right --widthtype request --height 32 \
    --SetDockType false --SetPartialStrut false --transparent false
TRAYER_PID=$!
until_true 10 xdotool search --class trayer || fail "trayer did not start"
start_config
until_true 10 icon_rect || fail "no tray icon"
read -r ix iy iw ih <<<"$(icon_rect)"
expect_page Buttons_Normal.bmp

note "a mouse plugged in while the window is hidden: its pages when the window comes back"
click "$CONFIG_WIN" "${BTN_CLOSE[@]}"
wait_gone "$CONFIG_TITLE"
sim_ctl unplug >/dev/null
sleep 1.5
sim_ctl plug >/dev/null
sleep 1.5

note "a single click on the icon shows the window"
xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) sleep 0.2 click 1
[ "$(wait_window "$CONFIG_TITLE" 10)" = "$CONFIG_WIN" ] || fail "a click on the icon did not show the window"
expect_page Buttons_Normal.bmp
click "$CONFIG_WIN" "${TAB_SUPPORT[@]}"
expect_page Update_Normal.bmp

note "a double-click on the icon shows the window"
click "$CONFIG_WIN" "${BTN_CLOSE[@]}"
wait_gone "$CONFIG_TITLE"
xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) sleep 0.2 click --repeat 2 --delay 80 1
[ "$(wait_window "$CONFIG_TITLE" 10)" = "$CONFIG_WIN" ] || fail "a double-click did not show the window"

note "the menu opens beside the icon; a second right-click and the right button pick nothing"
click "$CONFIG_WIN" "${BTN_CLOSE[@]}"
wait_gone "$CONFIG_TITLE"
xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) sleep 0.2 click 3
menu=$(wait_menu)
menu_clear_of "$menu" "$ix" "$iy" $((ix + iw - 1)) $((iy + ih - 1))
menu_looks_right "$menu"
# Where a menu over the icon had "Exit Software" under the pointer.
xdotool click 3
hidden_and_running
menu=$(open_menu) || { xdotool click 3; menu=$(wait_menu); }
menu_clear_of "$menu" "$ix" "$iy" $((ix + iw - 1)) $((iy + ih - 1))
for entry in 1 0; do
    at_entry "$menu" "$entry"
    xdotool click 3
    hidden_and_running
done
open_menu >/dev/null || fail "a right click in the menu closed it"
at_entry "$menu" 0
xdotool click 1
[ "$(wait_window "$CONFIG_TITLE" 10)" = "$CONFIG_WIN" ] || fail "Config Mouse did not show the window"

note "Exit Software with the left button ends the program"
xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) sleep 0.2 click 3
menu=$(wait_menu)
menu_clear_of "$menu" "$ix" "$iy" $((ix + iw - 1)) $((iy + ih - 1))
at_entry "$menu" 1
xdotool click 1
wait_exit "$CONFIG_PID" 10
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS after Exit Software"
kill "$TRAYER_PID"
wait "$TRAYER_PID" 2>/dev/null || true

note "StatusNotifierItem host: the program registers its item"
spawn $SNI_HOST serve "$E2E_TMP/sni-item"
until_true 10 dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetNameOwner string:org.kde.StatusNotifierWatcher ||
    fail "the host did not take the watcher's name"
start_config
until_true 10 test -s "$E2E_TMP/sni-item" || fail "no item registered with the host"
# No XEmbed icon: the host draws it; a panel at the bottom right would have it here.
px=1250 py=1010

note "Activate (a single click in the panel) shows the hidden window"
click "$CONFIG_WIN" "${BTN_CLOSE[@]}"
wait_gone "$CONFIG_TITLE"
running "$CONFIG_PID" || fail "Close ended the program although a host is there"
xdotool mousemove "$px" "$py" sleep 0.2
$SNI_HOST call "$E2E_TMP/sni-item" Activate "$px" "$py"
[ "$(wait_window "$CONFIG_TITLE" 10)" = "$CONFIG_WIN" ] || fail "Activate did not show the window"

note "ContextMenu opens the menu beside the pointer; the right button picks nothing"
click "$CONFIG_WIN" "${BTN_CLOSE[@]}"
wait_gone "$CONFIG_TITLE"
xdotool mousemove "$px" "$py" sleep 0.2
$SNI_HOST call "$E2E_TMP/sni-item" ContextMenu "$px" "$py"
menu=$(wait_menu)
# Clear of a 48-pixel icon around the pointer.
menu_clear_of "$menu" $((px - 24)) $((py - 24)) $((px + 24)) $((py + 24))
menu_looks_right "$menu"
for entry in 1 0; do
    at_entry "$menu" "$entry"
    xdotool click 3
    hidden_and_running
done
at_entry "$menu" 0
xdotool click 1
[ "$(wait_window "$CONFIG_TITLE" 10)" = "$CONFIG_WIN" ] || fail "Config Mouse did not show the window"

note "Exit Software ends the program"
xdotool mousemove "$px" "$py" sleep 0.2
$SNI_HOST call "$E2E_TMP/sni-item" ContextMenu "$px" "$py"
menu=$(wait_menu)
menu_clear_of "$menu" $((px - 24)) $((py - 24)) $((px + 24)) $((py + 24))
at_entry "$menu" 1
xdotool click 1
wait_exit "$CONFIG_PID" 10
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS after Exit Software"

note "Wayland: no window of ours can stand by the icon, so the host draws the exported menu"
command -v weston >/dev/null || fail "weston is missing"
spawn weston --backend=headless-backend.so --socket=vx7-tray --idle-time=0
until_true 10 test -S "$XDG_RUNTIME_DIR/vx7-tray" || fail "weston did not start"
rm -f "$E2E_TMP/sni-item"
WAYLAND_DISPLAY=vx7-tray QT_QPA_PLATFORM=wayland spawn "$PROGRAMS/vx7-config"
CONFIG_PID=$!
until_true 10 test -s "$E2E_TMP/sni-item" || fail "no item registered on Wayland"
read -r item item_path <"$E2E_TMP/sni-item"
layout=$(dbus-send --session --print-reply --dest="$item" /MenuBar \
    com.canonical.dbusmenu.GetLayout int32:0 int32:-1 array:string:) || fail "no exported menu"
grep -q '"Config Mouse"' <<<"$layout" && grep -q '"Exit Software"' <<<"$layout" ||
    fail "the exported menu lacks its entries"
$SNI_HOST call "$E2E_TMP/sni-item" Activate 0 0
running "$CONFIG_PID" || fail "the program ended"
# The host's pick of "Exit Software": the entry's id in the exported layout.
exit_id=$(awk '/int32/ {id=$2} /"Exit Software"/ {print id; exit}' <<<"$layout")
[ -n "$exit_id" ] || fail "no id for Exit Software"
dbus-send --session --print-reply --dest="$item" /MenuBar com.canonical.dbusmenu.Event \
    "int32:$exit_id" string:clicked variant:int32:0 uint32:0 >/dev/null
wait_exit "$CONFIG_PID" 10
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS after Exit Software on Wayland"
echo "ok"
