#!/usr/bin/env bash
# vx7-config on a screen of two device pixels a point (QT_SCALE_FACTOR=2): the windows keep
# their sizes in points, and their pictures come from the sheets drawn at twice the size, as
# sharp on the screen as in those sheets; on a plain screen the pictures are the plain sheets'
# pixels, unchanged.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/config_common.sh"
E2E_SCREEN=2560x2048x24 e2e_setup

MAIN_SIZE=1068x647
# A page's heading, in page points: the button page's and the sensor page's.
BUTTON_HEADING=(490 30 520 30)
SENSOR_HEADING=(732 22 280 30)
SWATCH=(153 375)  # opens the colour popup on the sensor page

window_size() { xdotool getwindowgeometry "$1" | awk '/Geometry:/ {print $2}'; }

# crop FILE X Y W H OUT
crop() { convert "$1" -crop "${4}x${5}+${2}+${3}" +repage "$6"; }

# differing FILE1 FILE2 [FUZZ]: how many pixels differ.
differing() {
    local n
    n=$(compare -metric AE -fuzz "${3:-0}" "$1" "$2" null: 2>&1 || true)
    echo "${n%%.*}"
}

# sharpness FILE: the steepest grey steps between neighbouring pixels (the mean of the steepest
# hundredth) over the picture's contrast. A heading drawn for the screen's pixels steps across
# its letters' edges in one pixel; a picture enlarged from half its size spreads every edge
# over two pixels and stays below one half.
sharpness() {
    convert "$1" -colorspace Gray -depth 8 pgm:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
px = parts[4][-w * h:]
steps = []
for y in range(h):
    row = px[y * w:(y + 1) * w]
    steps += [abs(row[x + 1] - row[x]) for x in range(w - 1)]
    if y + 1 < h:
        below = px[(y + 1) * w:(y + 2) * w]
        steps += [abs(below[x] - row[x]) for x in range(w)]
contrast = max(px) - min(px)
steps.sort(reverse=True)
top = steps[:max(1, len(steps) // 100)]
print("%.3f" % (sum(top) / len(top) / contrast if contrast else 0))
'
}

# check_heading SHOT SHEET LEFT TOP WIDTH HEIGHT: the heading in a screenshot at 2x is the 2x
# sheet's, and as sharp.
check_heading() {
    local shot=$1 sheet=$2 x=$3 y=$4 w=$5 h=$6
    local hidpi="$RESOURCES/${sheet%.*}@2x.${sheet##*.}"
    crop "$shot" $((2 * (3 + x))) $((2 * (90 + y))) $((2 * w)) $((2 * h)) "$E2E_TMP/heading.png"
    crop "$hidpi" $((2 * x)) $((2 * y)) $((2 * w)) $((2 * h)) "$E2E_TMP/heading-2x.png"
    crop "$RESOURCES/$sheet" "$x" "$y" "$w" "$h" "$E2E_TMP/heading-1x.png"
    convert "$E2E_TMP/heading-1x.png" -filter Triangle -resize 200% "$E2E_TMP/heading-up.png"
    local got want enlarged off
    got=$(sharpness "$E2E_TMP/heading.png")
    want=$(sharpness "$E2E_TMP/heading-2x.png")
    enlarged=$(sharpness "$E2E_TMP/heading-up.png")
    off=$(differing "$E2E_TMP/heading.png" "$E2E_TMP/heading-2x.png" 2%)
    note "$sheet heading: sharpness $got on screen, $want in the 2x sheet, $enlarged enlarged" \
        "from the plain sheet; $off of $((4 * w * h)) pixels differ from the 2x sheet"
    awk -v g="$got" -v w="$want" 'BEGIN {exit !(g >= 0.9 * w && g > 0.6)}' ||
        fail "the $sheet heading is blurred on a 2x screen (sharpness $got, sheet $want)"
    [ "$off" -le $((w * h / 25)) ] || fail "the $sheet heading is not the 2x sheet's"
}

note "a plain screen: the window at its size, the heading the plain sheet's pixels"
start_config
expect_page Buttons_Normal.bmp
[ "$(window_size "$CONFIG_WIN")" = "$MAIN_SIZE" ] || fail "main window $(window_size "$CONFIG_WIN")"
shot "$CONFIG_WIN" "$E2E_TMP/plain.png"
crop "$E2E_TMP/plain.png" $((3 + BUTTON_HEADING[0])) $((90 + BUTTON_HEADING[1])) \
    "${BUTTON_HEADING[2]}" "${BUTTON_HEADING[3]}" "$E2E_TMP/plain-heading.png"
crop "$RESOURCES/Buttons_Normal.bmp" "${BUTTON_HEADING[@]}" "$E2E_TMP/plain-sheet.png"
[ "$(differing "$E2E_TMP/plain-heading.png" "$E2E_TMP/plain-sheet.png")" -eq 0 ] ||
    fail "at 1x the heading is not the plain sheet's pixels"
click "$CONFIG_WIN" "${TAB_ADVANCED[@]}"
sleep 1
before=$(top_windows)
click "$CONFIG_WIN" "${SWATCH[@]}"
popup=$(new_window "$before") || fail "the colour popup did not open"
plain_popup=$(window_size "$popup")
xdotool key Escape
kill "$CONFIG_PID"
wait_exit "$CONFIG_PID" 10

note "a 2x screen: the same window in points, its pictures from the 2x sheets"
export QT_SCALE_FACTOR=2
start_config
size=$(window_size "$CONFIG_WIN")
[ "$size" = "2136x1294" ] || fail "main window $size at 2x (want twice $MAIN_SIZE)"
sleep 1
shot "$CONFIG_WIN" "$E2E_TMP/twice.png"
crop "$E2E_TMP/twice.png" 6 180 2124 1108 "$E2E_TMP/twice-page.png"
off=$(differing "$E2E_TMP/twice-page.png" "$RESOURCES/Buttons_Normal@2x.bmp" 6%)
note "button page: $off of $((2124 * 1108)) pixels differ from Buttons_Normal@2x.bmp"
[ "$off" -lt 30000 ] || fail "the button page is not the 2x sheet ($off pixels differ)"
check_heading "$E2E_TMP/twice.png" Buttons_Normal.bmp "${BUTTON_HEADING[@]}"

click "$CONFIG_WIN" $((2 * TAB_ADVANCED[0])) $((2 * TAB_ADVANCED[1]))
sleep 1
shot "$CONFIG_WIN" "$E2E_TMP/twice-sensor.png"
check_heading "$E2E_TMP/twice-sensor.png" MSensor_Normal.png "${SENSOR_HEADING[@]}"

note "the colour popup at 2x: twice its size in pixels, its picture the 2x sheet's"
before=$(top_windows)
click "$CONFIG_WIN" $((2 * SWATCH[0])) $((2 * SWATCH[1]))
popup=$(new_window "$before") || fail "the colour popup did not open at 2x"
sleep 0.5
size=$(window_size "$popup")
[ "$size" = "$((2 * ${plain_popup%x*}))x$((2 * ${plain_popup#*x}))" ] ||
    fail "colour popup $size at 2x, $plain_popup at 1x"
shot "$popup" "$E2E_TMP/popup.png"
convert "$RESOURCES/Color_Normal@2x.bmp" -crop "${size}+0+0" +repage "$E2E_TMP/popup-sheet.png"
off=$(differing "$E2E_TMP/popup.png" "$E2E_TMP/popup-sheet.png" 6%)
note "colour popup: $off of $((${size%x*} * ${size#*x})) pixels differ from Color_Normal@2x.bmp"
[ "$off" -lt 40000 ] || fail "the colour popup is not the 2x sheet ($off pixels differ)"
xdotool key Escape
note "ok"
