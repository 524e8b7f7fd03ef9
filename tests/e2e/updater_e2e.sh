#!/usr/bin/env bash
# The firmware update program as a user meets it: the real program under X against the
# emulator, clicked with xdotool, its screens checked in screenshots against the pictures it
# is cut from and its labels against what its own widgets draw for a text.
source "$(dirname "$0")/lib.sh"
UPDATER="$PROGRAMS/VX7 Firmware Update Tool/vx7-firmware-update"
TITLE="VX7 Firmware Update Tool"
PICTURES="$VX7_BUILD_DIR/artwork/updater"
SNAPSHOT="$VX7_BUILD_DIR/tests/updater_window/vx7-updater-snapshot"

e2e_setup
# A restart of the emulated mouse takes a moment, not the real second and a half.
sim_ctl restart-delay 100 >/dev/null

# Rectangles in the window: x1 y1 x2 y2.
UPDATE_BUTTON=(221 204 318 243)
CANCEL_BUTTON=(328 205 425 243)
BAR=(187 144 424 149)
READY_CURRENT=(372 80 407 90)
READY_LATEST=(365 113 390 123)
SUCCESS_CURRENT=(378 113 403 124)

crop() { convert "$1" -crop "$(($5 - $3))x$(($6 - $4))+$3+$4" +repage "$2"; } # FILE OUT x1 y1 x2 y2
differ() { compare -metric AE "$1" "$2" null: 2>&1 || true; }                   # pixels that differ
middle() { echo $((($1 + $3) / 2)) $((($2 + $4) / 2)); }

# area_is SHOT PICTURE x1 y1 x2 y2: the area of the screenshot is that of the picture.
area_is() {
    local shot=$1 picture=$2; shift 2
    crop "$shot" "$E2E_TMP/seen.png" "$@"
    crop "$PICTURES/$picture.png" "$E2E_TMP/want.png" "$@"
    [ "$(differ "$E2E_TMP/seen.png" "$E2E_TMP/want.png")" = 0 ]
}
# label_is SHOT SCREEN LABEL TEXT x1 y1 x2 y2: the label shows that text.
label_is() {
    local shot=$1 screen=$2 label=$3 text=$4; shift 4
    crop "$shot" "$E2E_TMP/seen.png" "$@"
    QT_QPA_PLATFORM=offscreen "$SNAPSHOT" "$screen" "$label" "$text" "$E2E_TMP/want.png"
    [ "$(differ "$E2E_TMP/seen.png" "$E2E_TMP/want.png")" = 0 ]
}
# A fresh screenshot with the pointer away from the window, or over a button.
look() { xdotool mousemove 1 1; sleep 0.2; shot "$WIN" "$1"; }
hover_shot() { # hover_shot OUT x1 y1 x2 y2
    local out=$1; shift
    xdotool mousemove --window "$WIN" $(middle "$@"); sleep 0.3; shot "$WIN" "$out"
}
# An enabled button shows its hover picture under the pointer; a disabled one its normal one.
enabled() { # enabled SCREEN_HOVER_PICTURE x1 y1 x2 y2
    local picture=$1; shift
    hover_shot "$E2E_TMP/hover.png" "$@"
    area_is "$E2E_TMP/hover.png" "$picture" "$@"
}
screen_is() { look "$E2E_TMP/screen.png"; [ "$(differ "$E2E_TMP/screen.png" "$PICTURES/$1.png")" = 0 ]; }

start_updater() { spawn "$UPDATER" 0; UPDATER_PID=$!; WIN=$(wait_window "$TITLE"); }
# ended_with STATUS SECONDS: the program ended with that status.
ended_with() {
    local i status
    for i in $(seq $(($2 * 10))); do
        if ! kill -0 "$UPDATER_PID" 2>/dev/null; then
            wait "$UPDATER_PID" && status=0 || status=$?
            [ "$status" = "$1" ] || fail "ended with status $status, not $1"
            return 0
        fi
        sleep 0.1
    done
    fail "the program did not end within $2 s"
}
click_ok() { click "$WIN" $(middle "${CANCEL_BUTTON[@]}"); }

# update_to_success: Update pressed on a ready window; the bar grows, the success screen shows
# the new version, OK ends the program with status 0.
update_to_success() {
    click "$WIN" $(middle "${UPDATE_BUTTON[@]}")
    xdotool mousemove 1 1
    crop "$PICTURES/204.png" "$E2E_TMP/track.png" "${BAR[@]}"
    local i first="" second
    for i in $(seq 150); do
        shot "$WIN" "$E2E_TMP/now.png"
        crop "$E2E_TMP/now.png" "$E2E_TMP/bar1.png" "${BAR[@]}"
        [ "$(differ "$E2E_TMP/bar1.png" "$E2E_TMP/track.png")" != 0 ] && { first=yes; break; }
        sleep 0.1
    done
    [ -n "$first" ] || fail "the bar never filled"
    sleep 1.5
    shot "$WIN" "$E2E_TMP/now.png"
    crop "$E2E_TMP/now.png" "$E2E_TMP/bar2.png" "${BAR[@]}"
    [ "$(differ "$E2E_TMP/bar1.png" "$E2E_TMP/bar2.png")" != 0 ] || fail "the bar did not grow"
    [ "$(differ "$E2E_TMP/bar2.png" "$E2E_TMP/track.png")" -gt \
      "$(differ "$E2E_TMP/bar1.png" "$E2E_TMP/track.png")" ] || fail "the bar shrank"

    check_success() {
        look "$E2E_TMP/success.png"
        area_is "$E2E_TMP/success.png" 213 0 0 370 279 &&
            label_is "$E2E_TMP/success.png" success current 1.10 "${SUCCESS_CURRENT[@]}"
    }
    until_true 40 check_success || fail "no success screen with 1.10"
    enabled 224 "${CANCEL_BUTTON[@]}" || fail "OK not enabled on the success screen"
    click_ok
    ended_with 0 10
    "$PROGRAMS/vx7ctl" info | grep -q 'V1.10' || fail "vx7ctl info does not say V1.10"
}

ready_look() {
    look "$E2E_TMP/ready.png"
    label_is "$E2E_TMP/ready.png" ready current 1.09 "${READY_CURRENT[@]}" &&
        label_is "$E2E_TMP/ready.png" ready latest 1.10 "${READY_LATEST[@]}"
}

note "another program holds the mouse: the window is there at once, finds the mouse, ends on OK"
LOCK="$VX7_HID_SIMULATOR.lock"
spawn bash -c 'exec 9>"$1"; flock 9; exec sleep 120' _ "$LOCK"
HOLDER=$!
until_true 5 bash -c '! flock -n "$1" true' _ "$LOCK" || fail "the lock was not taken"
spawn "$UPDATER" 0
UPDATER_PID=$!
WIN=$(wait_window "$TITLE" 2)
# Looking for the mouse needs no hold: the ready screen fills in while the other program keeps it.
until_true 10 ready_look || fail "held mouse: ready screen without 1.09 and 1.10"
until_true 10 enabled 223 "${UPDATE_BUTTON[@]}" || fail "held mouse: Update not enabled"
kill "$HOLDER"
click_ok
ended_with 0 10

note "ready screen: both versions, Update and Cancel enabled after the preparation"
start_updater
until_true 10 ready_look || fail "ready screen without 1.09 and 1.10"
[ "$(identify -format %wx%h "$E2E_TMP/ready.png")" = 462x279 ] || fail "window size"
read -r X Y < <(xdotool getwindowgeometry "$WIN" | awk '/Position/ {split($2, p, ","); print p[1], p[2]}')
[ $((X - (1280 - 462) / 2)) -ge -2 ] && [ $((X - (1280 - 462) / 2)) -le 2 ] || fail "not centred ($X)"
until_true 10 enabled 223 "${UPDATE_BUTTON[@]}" || fail "Update not enabled"
enabled 223 "${CANCEL_BUTTON[@]}" || fail "Cancel not enabled"

note "a second start while one runs: no second window, it ends at once"
timeout 5 "$UPDATER" 0 || fail "the second start did not end by itself"
[ "$(xdotool search --onlyvisible --name "^$TITLE\$" | wc -l)" = 1 ] || fail "a second window"

note "Update: the bar grows, success with 1.10, OK ends with 0"
update_to_success

note "the mouse drops off after the third block: failure screen; the next run completes"
sim_ctl drop-after-write 3 >/dev/null
start_updater
until_true 10 enabled 223 "${UPDATE_BUTTON[@]}" || fail "Update not enabled"
click "$WIN" $(middle "${UPDATE_BUTTON[@]}")
until_true 60 screen_is 215 || fail "no failure screen after the drop"
click_ok
ended_with 0 10

note "started with the mouse in boot-loader mode: the update completes"
start_updater
boot_ready() {
    look "$E2E_TMP/ready.png"
    label_is "$E2E_TMP/ready.png" ready current -.-- "${READY_CURRENT[@]}" &&
        label_is "$E2E_TMP/ready.png" ready latest 1.10 "${READY_LATEST[@]}"
}
until_true 15 boot_ready || fail "boot-loader start: ready screen without -.-- and 1.10"
until_true 10 enabled 223 "${UPDATE_BUTTON[@]}" || fail "Update not enabled"
update_to_success

note "without the mouse: failure screen where the window opened, OK ends"
sim_ctl unplug >/dev/null
start_updater
until_true 10 screen_is 215 || fail "no failure screen without the mouse"
read -r X Y < <(xdotool getwindowgeometry "$WIN" | awk '/Position/ {split($2, p, ","); print p[1], p[2]}')
[ $((X - (1280 - 462) / 2)) -ge -2 ] && [ $((X - (1280 - 462) / 2)) -le 2 ] ||
    fail "the failure window was moved to $X,$Y"
enabled 225 "${CANCEL_BUTTON[@]}" || fail "OK not enabled on the failure screen"
click_ok
ended_with 0 10

note "a run that crashed leaves its lock behind; the next start is not blocked by it"
start_updater
kill -KILL "$UPDATER_PID"
wait "$UPDATER_PID" 2>/dev/null || true
wait_gone "$TITLE" 10
start_updater
until_true 10 screen_is 215 || fail "no window after a crashed run"
click_ok
ended_with 0 10
echo ok
