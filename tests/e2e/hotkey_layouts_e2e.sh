#!/usr/bin/env bash
# The hotkey popup binds the key the user presses, by its position, under several keyboard
# layouts: real key presses (X keycodes through XTEST) after setxkbmap, first into the popup
# in a window of its own (the table), then into vx7-config's popup, whose binding must reach
# the mouse. The popup is the size of its picture, and after the key Enter saves (the focus has
# left the key field).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/config_common.sh"
command -v setxkbmap >/dev/null || { echo "setxkbmap missing: skipped"; exit 0; }
e2e_setup
# The private server's layout goes back to US whatever happens.
trap 'setxkbmap us 2>/dev/null || true; e2e_cleanup' EXIT

PROBE="$VX7_BUILD_DIR/tests/pages/vx7-hotkey-probe"
PICTURE=$(identify -format "%wx%h" "$RESOURCES/Key_Normal.bmp")

# probe LAYOUT KEYCODE: the line the popup ends with after that key and Enter.
probe() {
    setxkbmap "$1"
    "$PROBE" "$RESOURCES" >"$E2E_TMP/probe.out" 2>"$E2E_TMP/probe.err" &
    local pid=$!
    wait_window "vx7 hotkey probe" >/dev/null
    sleep 0.2
    xdotool key "$2"
    sleep 0.1
    xdotool key Return   # the focus has moved to Save: Enter saves
    until_true 10 bash -c "! kill -0 $pid" || { kill "$pid"; fail "$1 keycode $2: the popup stayed open"; }
    wait "$pid" || true
    cat "$E2E_TMP/probe.out"
}

note "layout table: X keycode, the key's code as bound (id - 1002), the layout's label"
# layout keycode id caption
cases=(
    "us 10 1051 1"
    "us 38 1067 A"
    "fr 10 1051 &"    # the 1/& key is the 1 key, not the US 7 that "&" is on
    "fr 11 1052 É"
    "fr 16 1057 È"
    "fr 24 1083 A"    # AZERTY's A sits on the US Q
    "fr 94 1614 <"    # the ISO key: a usage without a named code
    "de 34 1221 Ü"
    "de 47 1188 Ö"
    "de 48 1224 Ä"
    "de 20 1191 ß"
    "de 29 1091 Z"    # QWERTZ's Z sits on the US Y
    "de 49 1194 ^"    # a dead key: its label, its position
    "ru 38 1067 Ф"
    "ru 52 1092 Я"
    "ru 47 1188 Ж"
    "ru 10 1051 1"
)
for c in "${cases[@]}"; do
    read -r layout keycode id caption <<<"$c"
    got=$(probe "$layout" "$keycode")
    want="result=2 size=$PICTURE id=$id modifiers=0 caption=$caption"
    [ "$got" = "$want" ] || fail "$layout keycode $keycode: got '$got', want '$want'"
    echo "ok  $layout $keycode -> $id $caption"
done
grep -q "set hook failed" "$E2E_TMP/probe.err" && fail "a failed grab was reported"

note "native Wayland (weston nested in the X server): the popup captures without any grab"
if command -v weston >/dev/null; then
    setxkbmap de   # weston's X11 backend takes the X server's layout
    spawn weston --backend=x11-backend.so --socket=vx7-wayland --width=800 --height=600 \
        --idle-time=0 >"$E2E_TMP/weston.log" 2>&1
    weston_pid=${E2E_PIDS[-1]}
    until_true 10 test -S "$XDG_RUNTIME_DIR/vx7-wayland" || fail "weston did not start"
    WAYLAND_DISPLAY=vx7-wayland QT_QPA_PLATFORM=wayland "$PROBE" "$RESOURCES" \
        >"$E2E_TMP/probe.out" 2>"$E2E_TMP/probe.err" &
    pid=$!
    until_true 10 grep -q "shown size" "$E2E_TMP/probe.err" || fail "no popup on Wayland"
    grep -q "shown size=$PICTURE" "$E2E_TMP/probe.err" || fail "the Wayland popup is not $PICTURE"
    xdotool key 34   # the German Ü key
    sleep 0.2
    xdotool key Return
    until_true 10 bash -c "! kill -0 $pid" || { kill "$pid"; fail "the Wayland popup stayed open"; }
    want="result=2 size=$PICTURE id=1221 modifiers=0 caption=Ü"
    [ "$(cat "$E2E_TMP/probe.out")" = "$want" ] || fail "Wayland: got '$(cat "$E2E_TMP/probe.out")', want '$want'"
    grep -q "set hook failed" "$E2E_TMP/probe.err" && fail "Wayland: a failed grab was reported"
    echo "ok  wayland de 34 -> 1221 Ü"
    kill "$weston_pid"
else
    echo "weston missing: the Wayland case is skipped"
fi

note "vx7-config, French layout: the 1/& key on the forward button (row 4) reaches the mouse"
setxkbmap fr
start_config
expect_page Buttons_Normal.bmp
ROW4=(767 350); BUTTON_APPLY=(798 546)
before_bind=$(mouse_block)
before=$(top_windows)
click "$CONFIG_WIN" "${ROW4[@]}"
menu=$(new_window "$before") || fail "the bind menu of row 4 did not open"
eval "$(xdotool getwindowgeometry --shell "$menu")"
before=$(top_windows)
click "$menu" $((WIDTH / 2)) $((HEIGHT * 15 / 18))   # "Keyboard key", the eighth
hotkey=$(new_window "$before") || fail "the hotkey popup did not open"
size=$(xwininfo -id "$hotkey" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$size" = "$PICTURE" ] || fail "the popup is $size, its picture $PICTURE"
sleep 0.3
xdotool key 10
sleep 0.2
xdotool key Return
until_true 5 bash -c "! xwininfo -id $hotkey | grep -q IsViewable" || fail "Enter after the key did not save"
click "$CONFIG_WIN" "${BUTTON_APPLY[@]}"
until_true 15 bash -c "[ \"\$('$PROGRAMS/vx7-sim' ctl --socket '$VX7_HID_SIMULATOR' dump-block | tr -d ' \n' | tr A-F a-f)\" != '$before_bind' ]" \
    || fail "the binding did not reach the mouse"
sleep 1
# Keyboard kind 2, no modifiers, usage 0x1E (30): the 1 key.
"$PROGRAMS/vx7ctl" profile show --json "$(profile_file)" | tr -d ' \n' \
    | grep -q '"button":3,"kind":2,"code":0,"key":30' || fail "row 4 is not the 1 key in the profile"
setxkbmap us
echo "all layout cases passed"
