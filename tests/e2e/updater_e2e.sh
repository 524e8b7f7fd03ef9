#!/usr/bin/env bash
# The firmware update program as a user meets it: the real program under X against the
# emulator, clicked with xdotool, its screens checked in screenshots.
source "$(dirname "$0")/lib.sh"
UPDATER="$PROGRAMS/VX7 Firmware Update Tool/vx7-firmware-update"
TITLE="VX7 Firmware Update Tool"
SHOTS=${VX7_E2E_SHOTS:-}

e2e_setup
# A restart of the emulated mouse takes a moment, not the real second and a half.
sim_ctl restart-delay 100 >/dev/null

# Rectangles of the window (x1 y1 x2 y2), as the screens place them.
UPDATE_BUTTON=(221 204 318 243)
OK_BUTTON=(328 205 425 243)
BAR=(187 144 424 149)
READY_CURRENT=(372 80 407 90)
READY_LATEST=(365 113 390 123)
SUCCESS_CURRENT=(378 113 403 124)

centre() { local r=("$@"); echo $(((r[0] + r[2]) / 2)) $(((r[1] + r[3]) / 2)); }
crop() { # crop FILE OUT x1 y1 x2 y2
    convert "$1" -crop "$(($5 - $3))x$(($6 - $4))+$3+$4" +repage "$2"
}
# Pixels that differ between two pictures of the same size.
differ() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# Pixels of a screenshot area that are near white: the labels' text.
white_pixels() { # white_pixels FILE x1 y1 x2 y2
    convert "$1" -crop "$(($4 - $2))x$(($5 - $3))+$2+$3" +repage -fuzz 25% -fill black \
        +opaque white -fill white -opaque white -format "%[fx:int(mean*w*h+0.5)]" info:
}
keep() { [ -n "$SHOTS" ] && cp "$1" "$SHOTS/$2" || true; }

# The label text of a screen compared with the text the window itself draws for it: each
# label is drawn by the program's own widgets in a reference window (vx7-updater-snapshot).
label_is() { # label_is SHOT NAME TEXT x1 y1 x2 y2 SCREEN
    local shot=$1 name=$2 text=$3 screen=$8
    crop "$shot" "$E2E_TMP/$name-seen.png" "$4" "$5" "$6" "$7"
    QT_QPA_PLATFORM=offscreen "$SNAPSHOT" "$screen" "$name" "$text" "$E2E_TMP/$name-want.png"
    local d
    d=$(differ "$E2E_TMP/$name-seen.png" "$E2E_TMP/$name-want.png")
    [ "$d" -le 2 ] || { keep "$E2E_TMP/$name-seen.png" "$name-seen.png"; echo "label $name: $d pixels differ from '$text'" >&2; return 1; }
}
SNAPSHOT="$VX7_BUILD_DIR/tests/updater_window/vx7-updater-snapshot"

run_updater() { spawn "$UPDATER" 0; UPDATER_PID=$!; }
wait_exit() { # wait_exit PID SECONDS: the status of the ended program
    local pid=$1 i
    for i in $(seq $(($2 * 10))); do
        kill -0 "$pid" 2>/dev/null || { wait "$pid"; return $?; }
        sleep 0.1
    done
    fail "the program did not end within $2 s"
}
enabled_look() { # the button under the mouse shows its hover picture only when enabled
    :
}

note "ready screen: versions, buttons enabled once the preparation is done"
run_updater
WIN=$(wait_window "$TITLE")
sleep 1
shot "$WIN" "$E2E_TMP/ready.png"; keep "$E2E_TMP/ready.png" ready.png
[ "$(identify -format %wx%h "$E2E_TMP/ready.png")" = "462x279" ] || fail "window size"
until_true 10 label_is "$E2E_TMP/ready.png" ready-current 1.09 "${READY_CURRENT[@]}" ready \
    || { shot "$WIN" "$E2E_TMP/ready.png"; label_is "$E2E_TMP/ready.png" ready-current 1.09 "${READY_CURRENT[@]}" ready || fail "current version 1.09"; }
shot "$WIN" "$E2E_TMP/ready.png"
label_is "$E2E_TMP/ready.png" ready-latest 1.10 "${READY_LATEST[@]}" ready || fail "latest version 1.10"
