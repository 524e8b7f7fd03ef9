#!/usr/bin/env bash
# Remakes the README's pictures: every page of the configuration program and the three screens
# of the update program, the real programs under a private Xvfb against the emulator.
#   scripts/screenshots.sh BUILD_DIR [OUT_DIR]     (OUT_DIR defaults to docs/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export VX7_BUILD_DIR
VX7_BUILD_DIR=$(cd "${1:?usage: screenshots.sh BUILD_DIR [OUT_DIR]}" && pwd)
out=$(mkdir -p "${2:-$root/docs}" && cd "${2:-$root/docs}" && pwd)

source "$root/tests/e2e/lib.sh"
source "$root/tests/e2e/config_common.sh"
e2e_setup
sim_ctl restart-delay 100 >/dev/null

away() { xdotool mousemove 1 1; sleep 0.3; }

echo "== the configuration program"
sim_ctl unplug >/dev/null
start_config
expect_page NoDevice_Normal.bmp
away; shot "$CONFIG_WIN" "$out/config-no-mouse.png"
sim_ctl plug >/dev/null
expect_page Buttons_Normal.bmp
away; shot "$CONFIG_WIN" "$out/config-buttons.png"
click "$CONFIG_WIN" "${TAB_ADVANCED[@]}"; sleep 0.5
away; shot "$CONFIG_WIN" "$out/config-sensor.png"
click "$CONFIG_WIN" "${TAB_SUPPORT[@]}"
expect_page Update_Normal.bmp
away; shot "$CONFIG_WIN" "$out/config-support.png"
click "$CONFIG_WIN" "${TAB_HELP[@]}"
expect_page Support_Normal.bmp
away; shot "$CONFIG_WIN" "$out/config-help.png"
kill "$CONFIG_PID"; wait "$CONFIG_PID" 2>/dev/null || true

echo "== the update program"
updater="$PROGRAMS/VX7 Firmware Update Tool/vx7-firmware-update"
spawn "$updater" 0
win=$(wait_window "VX7 Firmware Update Tool")
sleep 2  # the preparation finds the mouse and reads its version
away; shot "$win" "$out/update-ready.png"
click "$win" 269 223
# While the blocks are written: the first shot whose bar differs from the ready screen's.
bar() { convert "$1" -crop 238x6+187+144 +repage "$2"; }
bar "$out/update-ready.png" "$E2E_TMP/bar-ready.png"
writing() {
    shot "$win" "$E2E_TMP/writing.png"
    bar "$E2E_TMP/writing.png" "$E2E_TMP/bar-now.png"
    [ "$(compare -metric AE "$E2E_TMP/bar-now.png" "$E2E_TMP/bar-ready.png" null: 2>&1 || true)" != 0 ]
}
until_true 30 writing || fail "the bar did not move"
sleep 1
shot "$win" "$out/update-writing.png"
# The success screen: its left part is the success picture once the mouse is back.
pictures="$VX7_BUILD_DIR/artwork/updater"
convert "$pictures/213.png" -crop 370x279+0+0 +repage "$E2E_TMP/want.png"
success() {
    away; shot "$win" "$E2E_TMP/now.png"
    convert "$E2E_TMP/now.png" -crop 370x279+0+0 +repage "$E2E_TMP/seen.png"
    [ "$(compare -metric AE "$E2E_TMP/seen.png" "$E2E_TMP/want.png" null: 2>&1 || true)" = 0 ]
}
until_true 60 success || fail "no success screen"
cp "$E2E_TMP/now.png" "$out/update-success.png"
echo "pictures written to $out"
ls "$out"
