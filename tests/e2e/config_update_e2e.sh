#!/usr/bin/env bash
# From the configuration program to a finished update: Update on the support page starts the
# real update program from the program folder, its window appears, and its update reaches the
# mouse.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/config_common.sh"
e2e_setup
sim_ctl restart-delay 100 >/dev/null

start_config
expect_page Buttons_Normal.bmp
click "$CONFIG_WIN" "${TAB_SUPPORT[@]}"
expect_page Update_Normal.bmp

note "Update on the support page: the update window appears"
click "$CONFIG_WIN" "${SUPPORT_UPDATE[@]}"
UPDATE_WIN=$(wait_window "VX7 Firmware Update Tool" 20)
UPDATER_PID=$(xdotool getwindowpid "$UPDATE_WIN" 2>/dev/null || true)

note "its Update writes the demo image; OK ends it"
# Update is pressed once the preparation has read the mouse's version and enabled it: pressed
# again (a press on a disabled button does nothing) until the writing has begun.
export -f sim_ctl
export PROGRAMS
until_true 60 bash -c "xdotool mousemove --window $UPDATE_WIN 269 223 click 1; \
    for i in \$(seq 50); do sim_ctl flash-stats | grep -qv '^begins=0 ' && exit 0; sleep 0.2; done; exit 1" \
    || fail "Update did not start the writing"
until_true 60 bash -c "\"$PROGRAMS/vx7ctl\" info 2>/dev/null | grep -q V1.10" \
    || fail "the mouse does not report V1.10"
# OK on the success screen ends the program.
until_true 20 bash -c "xdotool mousemove --window $UPDATE_WIN 376 223 click 1; sleep 0.5; \
    ! xdotool search --onlyvisible --name '^VX7 Firmware Update Tool\$' >/dev/null" \
    || fail "the update window did not end"
running "$CONFIG_PID" || fail "the configuration program ended"
echo ok
