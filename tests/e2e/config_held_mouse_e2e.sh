#!/usr/bin/env bash
# vx7-config while another program holds the mouse (flock on the emulator's lock, as vx7ctl or
# a second configuration program would): the window comes at once and answers clicks, the wait
# ends in "The mouse is busy" told in a box, Close during a waiting Apply or a waiting arrival
# ends the program at once and a second start shows a window, and a burst of Apply presses
# writes the mouse at most twice.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/config_common.sh"
e2e_setup

LOCK="$VX7_HID_SIMULATOR.lock"
SENSOR_APPLY=(893 577); BUTTON_APPLY=(798 546)
now_ms() { date +%s%3N; }

# hold SECONDS: another program takes the mouse's lock for that long; HOLD_PID is its pid.
hold() {
    spawn flock -x "$LOCK" sleep "$1"
    HOLD_PID=$!
    until_true 5 bash -c "! flock -n '$LOCK' true" || fail "the foreign hold was not taken"
}
# The command flock runs keeps the lock too: both go.
release() {
    pkill -P "$HOLD_PID" 2>/dev/null || true
    kill "$HOLD_PID" 2>/dev/null || true
    wait "$HOLD_PID" 2>/dev/null || true
    until_true 5 flock -n "$LOCK" true || fail "the foreign hold was not let go"
}

# within MS WHAT START: fails unless less than MS milliseconds passed since START.
within() {
    local took=$(($(now_ms) - $3))
    note "$2: ${took} ms"
    [ "$took" -lt "$1" ] || fail "$2 took ${took} ms (at most $1 ms)"
}

note "start-up while the mouse is held: the window comes at once and its tabs answer"
hold 40
t0=$(now_ms)
start_config
within 4000 "window shown" "$t0"
t1=$(now_ms)
click "$CONFIG_WIN" "${TAB_ADVANCED[@]}"
expect_page MSensor_Normal.png 3
within 3000 "sensor page after a click" "$t1"
note "the wait ends in a box that says the mouse is busy"
box=$(wait_other_window 20)
xdotool mousemove --window "$box" 5 5 sleep 0.1 key Return
until_true 10 bash -c "! xwininfo -id $box | grep -q IsViewable" || fail "the busy box did not close"

note "Apply while held, then Close: the program ends at once"
click "$CONFIG_WIN" "${SENSOR_APPLY[@]}"
sleep 1
t2=$(now_ms)
click "$CONFIG_WIN" "${BTN_CLOSE[@]}"
wait_exit "$CONFIG_PID" 10
within 2500 "exit during a waiting Apply" "$t2"

note "a second start right after, with the mouse still held, shows a window"
t3=$(now_ms)
start_config
within 4000 "second start shown" "$t3"

note "an arrival while held: Close two seconds after the plug ends the program at once"
sim_ctl unplug >/dev/null
expect_page NoDevice_Normal.bmp 10
sim_ctl plug >/dev/null
sleep 2
t4=$(now_ms)
click "$CONFIG_WIN" "${BTN_CLOSE[@]}"
wait_exit "$CONFIG_PID" 10
within 2500 "exit during a waiting arrival" "$t4"
release

note "thirty Apply presses, then Close: at most two writes, and the program ends at once"
start_config
expect_page Buttons_Normal.bmp 10
before=$(sim_ctl commit-count)
xdotool mousemove --window "$CONFIG_WIN" "${BUTTON_APPLY[@]}" sleep 0.05 click --repeat 30 --delay 15 1
t5=$(now_ms)
click "$CONFIG_WIN" "${BTN_CLOSE[@]}"
wait_exit "$CONFIG_PID" 10
within 3000 "exit after thirty presses" "$t5"
sleep 0.5
after=$(sim_ctl commit-count)
writes=$((after - before))
note "writes: $writes"
[ "$writes" -ge 1 ] && [ "$writes" -le 2 ] || fail "thirty presses wrote the mouse $writes times"
echo "PASS"
