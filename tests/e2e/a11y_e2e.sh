#!/usr/bin/env bash
# What a screen reader sees: both windows programs on a private D-Bus session with the
# accessibility bus, read over AT-SPI (a11y_walk.py) while xdotool opens every page and popup.
# Every control must have a name and a role, check controls their checked state, combo boxes
# their value. Then one whole change is made with the keyboard alone while the screen reader's
# bus listens (the keyboard case, run on this session).
if [ "${VX7_A11Y_SESSION:-}" != 1 ]; then
    export VX7_A11Y_SESSION=1
    exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/config_common.sh"
WALK=(/usr/bin/python3 "$(dirname "$0")/a11y_walk.py")
UPDATER="$PROGRAMS/VX7 Firmware Update Tool/vx7-firmware-update"

e2e_setup
sim_ctl restart-delay 100 >/dev/null
# The accessibility bus; the registry daemon is started on it when first asked for.
spawn /usr/libexec/at-spi-bus-launcher --launch-immediately
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

until_true 10 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress || fail "the accessibility bus did not come up"

note "configuration program"
start_config
expect_page Buttons_Normal.bmp 15
"${WALK[@]}" config || fail "the configuration program's tree has problems"
kill "$CONFIG_PID"; wait_exit "$CONFIG_PID" 10

note "update program, ready screen"
spawn "$UPDATER" 0; UPDATER_PID=$!
wait_window "VX7 Firmware Update Tool" >/dev/null
"${WALK[@]}" updater ready || fail "the update window's ready screen has problems"
kill "$UPDATER_PID"; wait "$UPDATER_PID" 2>/dev/null || true

note "update program, failure screen"
sim_ctl unplug >/dev/null
spawn "$UPDATER" 0; UPDATER_PID=$!
wait_window "VX7 Firmware Update Tool" >/dev/null
"${WALK[@]}" updater failure || fail "the update window's failure screen has problems"
kill "$UPDATER_PID"; wait "$UPDATER_PID" 2>/dev/null || true

note "one whole change with the keyboard alone, read by the accessibility bus meanwhile"
bash "$(dirname "$0")/config_keyboard_e2e.sh" || fail "the keyboard-only change failed with a screen reader's bus on"
note "ok"
