#!/usr/bin/env bash
# vx7-config on Qt's native Wayland platform: weston runs nested in the private X server (its
# X11 backend) and is driven with xdotool there; screenshots of weston's output window show
# where the compositor put our windows. A bind menu closes on a press on the desktop, a drag
# on the window's surface moves it (the update window's too), the colour popup opens over the
# main window, and a key binding made in the hotkey popup reaches the mouse.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/config_common.sh"
e2e_setup
command -v weston >/dev/null || fail "weston is not installed (scripts/setup.sh installs it)"

# A desktop of one flat colour, so that every other pixel is one of our windows.
DESKTOP="#ff00ff"
cat >"$E2E_TMP/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
background-color=0xffff00ff
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
INI
export WAYLAND_DISPLAY=vx7-e2e
spawn weston --backend=x11-backend.so --use-pixman --width=1200 --height=900 \
    --socket="$WAYLAND_DISPLAY" --config="$E2E_TMP/weston.ini" --idle-time=0 \
    --log="$E2E_TMP/weston.log"
until_true 20 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "weston did not come up"
# weston's output window carries no window-manager state: xdotool's searches skip it.
WESTON_WIN=""
for _ in $(seq 100); do
    WESTON_WIN=$(xwininfo -root -children | awk '/"Weston Compositor - screen0"/ {print $1; exit}')
    [ -n "$WESTON_WIN" ] && break
    sleep 0.1
done
[ -n "$WESTON_WIN" ] || fail "weston's output window did not appear"
# VX7_E2E_KEEP=FOLDER keeps weston's log and the screenshots for a look after a failure.
keep_shots() {
    [ -n "${VX7_E2E_KEEP:-}" ] && cp "$E2E_TMP"/*.png "$E2E_TMP/weston.log" "$VX7_E2E_KEEP"/ 2>/dev/null
    true
}
trap 'keep_shots; e2e_cleanup' EXIT
# The pointer rests in the output's bottom-right corner between steps: weston draws it into its
# output, and there it shows (almost) nothing and is always in the same place.
park() { xdotool mousemove --window "$WESTON_WIN" 1199 899; sleep 0.3; }

# desktop FILE: weston's output now.
desktop() { import -window "$WESTON_WIN" "$1"; }
# bbox FILE: "W H X Y" of everything on FILE that is not the desktop.
bbox() {
    convert "$1" -fill "$DESKTOP" -draw 'rectangle 1170,870 1199,899' -fuzz 2% \
        -fill black +opaque "$DESKTOP" -fill white -opaque "$DESKTOP" -negate \
        -format '%@' info: | sed 's/[x+]/ /g'
}
# changed A B: "W H X Y" of the pixels that differ between two outputs (empty: none).
changed() {
    local box
    box=$(convert "$1" "$2" -compose difference -composite -threshold 8% -fill black \
        -draw 'rectangle 1170,870 1199,899' -format '%@' info: 2>/dev/null)
    case "$box" in 0x0*|"") echo "";; *) echo "$box" | sed 's/[x+]/ /g';; esac
}
# press X Y / at X Y: pointer actions at output pixels.
at() { xdotool mousemove --window "$WESTON_WIN" "$1" "$2"; sleep 0.1; }
press() { at "$1" "$2"; xdotool click 1; sleep 0.3; }

note "the program maps its window on the Wayland compositor, not on X"
# The protocol log shows the desktop entry the window is tied to (its app id).
QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client spawn "$PROGRAMS/vx7-config" 2>"$E2E_TMP/config.wl"
CONFIG_PID=$!
park
main=""
for _ in $(seq 100); do
    desktop "$E2E_TMP/start.png"
    main=$(bbox "$E2E_TMP/start.png")
    [ "${main%% *}" = 1068 ] && break
    sleep 0.2
done
read -r MW MH MX MY <<<"$main"
[ "$MW $MH" = "1068 647" ] || fail "the main window is not on weston's output (found: $main)"
! xdotool search --name "^${CONFIG_TITLE}\$" >/dev/null 2>&1 || fail "the program opened an X window"
running "$CONFIG_PID" || fail "vx7-config ended"
grep -q 'xdg_toplevel@[0-9]*\.set_app_id("vx7-config")' "$E2E_TMP/config.wl" ||
    fail "the window is not tied to vx7-config.desktop"

note "a drag on the window's surface moves it (the compositor's move)"
# Towards the middle of the output, so that the whole window stays in sight.
DX=$((MX > (1200 - MW) / 2 ? -40 : 40)); DY=$((MY > (900 - MH) / 2 ? -48 : 48))
xdotool mousemove --window "$WESTON_WIN" $((MX + 560)) $((MY + 20)) sleep 0.2 mousedown 1
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$WESTON_WIN" $((MX + 560 + step * DX / 8)) $((MY + 20 + step * DY / 8))
    sleep 0.05
done
xdotool mouseup 1
park
desktop "$E2E_TMP/moved.png"
read -r W H X Y <<<"$(bbox "$E2E_TMP/moved.png")"
[ "$W $H" = "1068 647" ] && [ "$X $Y" = "$((MX + DX)) $((MY + DY))" ] ||
    fail "the drag did not move the window by ($DX, $DY): $MX,$MY -> $X,$Y (${W}x$H)"
MX=$X; MY=$Y

note "the bind menu opens below its button and closes on a press on the desktop"
expect_main_page() {
    local until=$((SECONDS + 10)) size
    size=$(identify -format "%wx%h" "$RESOURCES/$1")
    while [ "$SECONDS" -le "$until" ]; do
        desktop "$E2E_TMP/now.png"
        convert "$E2E_TMP/now.png" -crop "${size}+$((MX + 3))+$((MY + 90))" +repage "$E2E_TMP/page.png"
        n=$(compare -metric AE -fuzz 6% "$E2E_TMP/page.png" "$RESOURCES/$1" null: 2>&1 || true)
        n=${n%%.*}
        [ -n "$n" ] && [ "$n" -lt 25000 ] && return 0
        sleep 0.2
    done
    fail "the page area does not show $1"
}
expect_main_page Buttons_Normal.bmp
ROW3=(767 312); ROW4=(767 350); BUTTON_APPLY=(798 546)
desktop "$E2E_TMP/closed.png"
press $((MX + ROW3[0])) $((MY + ROW3[1]))
park
desktop "$E2E_TMP/menu.png"
read -r W H X Y <<<"$(changed "$E2E_TMP/closed.png" "$E2E_TMP/menu.png")"
[ -n "${W:-}" ] && [ "$W" -gt 200 ] && [ "$H" -gt 100 ] || fail "the bind menu did not open"
frame=$(pixel "$E2E_TMP/menu.png" "$X" $((Y + H / 2)))
IFS=, read -r fr fg fb <<<"$frame"
[ "$fr" -gt 200 ] && [ "$fg" -gt 150 ] && [ "$fb" -lt 80 ] || fail "no menu frame at $X,$Y: $frame"
[ "$Y" -gt $((MY + ROW3[1])) ] || fail "the menu is not below its button ($Y)"
MENU=("$W" "$H" "$X" "$Y")
press 40 $((MY + MH + 60 < 890 ? MY + MH + 60 : 20))
park
desktop "$E2E_TMP/after.png"
[ -z "$(changed "$E2E_TMP/closed.png" "$E2E_TMP/after.png")" ] ||
    fail "a press on the desktop left the bind menu open"
running "$CONFIG_PID" || fail "vx7-config ended"

note "a key binding through the hotkey popup reaches the mouse"
before_bind=$(mouse_block)
press $((MX + ROW4[0])) $((MY + ROW4[1]))
park
desktop "$E2E_TMP/menu4.png"
read -r W H X Y <<<"$(changed "$E2E_TMP/closed.png" "$E2E_TMP/menu4.png")"
[ -n "${W:-}" ] || fail "the bind menu of row 4 did not open"
press $((X + W / 2)) $((Y + H * 15 / 18)) # "Keyboard key", the eighth of nine
park
desktop "$E2E_TMP/hotkey.png"
read -r W H X Y <<<"$(changed "$E2E_TMP/closed.png" "$E2E_TMP/hotkey.png")"
[ "${W:-0} ${H:-0}" = "464 262" ] || fail "the hotkey popup did not open alone (${W:-}x${H:-})"
at $((X + 232)) $((Y + 60))
xdotool key a
sleep 0.3
press $((X + 154)) $((Y + 158)) # Ctrl
press $((X + 266)) $((Y + 223)) # Save
park
press $((MX + BUTTON_APPLY[0])) $((MY + BUTTON_APPLY[1]))
until_true 15 bash -c "[ \"\$('$PROGRAMS/vx7-sim' ctl --socket '$VX7_HID_SIMULATOR' dump-block | tr -d ' \n' | tr A-F a-f)\" != '$before_bind' ]" ||
    fail "the binding did not reach the mouse"
"$PROGRAMS/vx7ctl" profile show --json "$(profile_file)" | tr -d ' \n' |
    grep -q '"button":3,"kind":2,"code":1,"key":4' || fail "row 4 is not Ctrl+A in the profile: $("$PROGRAMS/vx7ctl" profile show --json "$(profile_file)" | tr -d ' \n' | grep -o '"button":3[^}]*')"
# The busy pointer shown while Apply waits is a still picture here: an animated one has its
# frames drawn on frame callbacks, which Qt 6.4's Wayland client frees while running them.
for cursor in $(grep -o 'set_cursor([0-9]*, wl_surface@[0-9]*' "$E2E_TMP/config.wl" | sed 's/.*@//' | sort -u); do
    ! grep -q " -> wl_surface@$cursor\.frame(" "$E2E_TMP/config.wl" || fail "the pointer was animated (wl_surface@$cursor)"
done
running "$CONFIG_PID" || fail "vx7-config ended after Apply"

note "the colour popup opens centred over the main window, at its picture's size"
TAB_ADVANCED=(401 61); FRAME1=(153 375)
press $((MX + TAB_ADVANCED[0])) $((MY + TAB_ADVANCED[1]))
park
expect_main_page MSensor_Normal.png
desktop "$E2E_TMP/sensor.png"
press $((MX + FRAME1[0])) $((MY + FRAME1[1]))
park
desktop "$E2E_TMP/colour.png"
read -r W H X Y <<<"$(changed "$E2E_TMP/sensor.png" "$E2E_TMP/colour.png")"
[ -n "${W:-}" ] || fail "the colour popup did not open"
[ "$W $H" = "420 258" ] || fail "the colour popup is ${W}x$H, not its picture's 420x258"
# Centre on centre, as whole pixels round them.
[ "$X $Y" = "$((MX + (MW - 1) / 2 - (W - 1) / 2)) $((MY + (MH - 1) / 2 - (H - 1) / 2))" ] ||
    fail "the colour popup is at $X,$Y, not centred over the main window at $MX,$MY"
convert "$E2E_TMP/colour.png" -crop "${W}x${H}+${X}+${Y}" +repage "$E2E_TMP/popup.png"
n=$(compare -metric AE -fuzz 6% "$E2E_TMP/popup.png" "$RESOURCES/Color_Normal.bmp" null: 2>&1 || true)
[ "${n%%.*}" -lt 2000 ] || fail "the colour popup does not show its picture unstretched ($n pixels differ)"
# Keys reach weston once its output window has the X keyboard focus; the popup has weston's.
xdotool windowfocus "$WESTON_WIN" 2>/dev/null || true
xdotool key Escape
sleep 0.5
desktop "$E2E_TMP/after.png"
[ -z "$(changed "$E2E_TMP/sensor.png" "$E2E_TMP/after.png")" ] || fail "Escape left the colour popup open"
running "$CONFIG_PID" || fail "vx7-config ended"

note "the update window moves by a drag on its surface too"
park
desktop "$E2E_TMP/no-update.png"
QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client spawn \
    "$PROGRAMS/VX7 Firmware Update Tool/vx7-firmware-update" 0 2>"$E2E_TMP/update.wl"
box=""
for _ in $(seq 100); do
    desktop "$E2E_TMP/update.png"
    box=$(changed "$E2E_TMP/no-update.png" "$E2E_TMP/update.png")
    [ "${box%% *}" = 462 ] && break
    sleep 0.2
done
read -r UW UH UX UY <<<"$box"
[ "${UW:-} ${UH:-}" = "462 279" ] || fail "the update window did not open on weston (found: $box)"
grep -q 'xdg_toplevel@[0-9]*\.set_app_id("vx7-firmware-update")' "$E2E_TMP/update.wl" ||
    fail "the update window is not tied to vx7-firmware-update.desktop"
DX=$((UX > (1200 - UW) / 2 ? -60 : 60)); DY=$((UY > (900 - UH) / 2 ? -30 : 30))
xdotool mousemove --window "$WESTON_WIN" $((UX + 100)) $((UY + 30)) sleep 0.2 mousedown 1
for step in 1 2 3 4 5 6; do
    xdotool mousemove --window "$WESTON_WIN" $((UX + 100 + step * DX / 6)) $((UY + 30 + step * DY / 6))
    sleep 0.05
done
xdotool mouseup 1
park
desktop "$E2E_TMP/update-moved.png"
[ "$(changed "$E2E_TMP/no-update.png" "$E2E_TMP/update-moved.png")" = "$UW $UH $((UX + DX)) $((UY + DY))" ] ||
    fail "the drag did not move the update window by ($DX, $DY) from $UX,$UY"
note "all Wayland checks passed"
