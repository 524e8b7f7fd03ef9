#!/usr/bin/env bash
# Start-up and memory benchmark of the two windows, on a private Xvfb against the emulator.
# First frame = the moment X DAMAGE has seen every pixel of the newly mapped window drawn; each
# run of a program is paired with a run of an empty Qt window of the same size, and the ratio
# of the pair is what counts (the median over the pairs). The memory of vx7-config, resident
# and its peak so far (VmRSS, VmHWM), is read after start and after each page and popup the real
# program shows as it is clicked through them (xdotool).
#   bench/startup/startup_bench.sh BUILD_DIR [PAIRS]
# VX7_BENCH_SCALE=2 runs everything on a screen of two device pixels a point (QT_SCALE_FACTOR,
# a screen twice as large, clicks at doubled places); VX7_BENCH_ONLY=frame or =memory measures only the first frames or the
# resident memory alone.
set -euo pipefail
# A desktop has a session bus. Without one Qt starts a bus of its own (dbus-launch) in every
# program it runs, which would time that instead of the windows.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
    exec dbus-run-session -- bash "$0" "$@"
fi
build=$(cd "${1:?usage: startup_bench.sh BUILD_DIR [PAIRS]}" && pwd)
pairs=${2:-15}
programs="$build/opt/vx7"
frame="$build/bench/startup/vx7-first-frame"
empty="$build/bench/startup/vx7-empty-window"
config="$programs/vx7-config"
updater="$programs/VX7 Firmware Update Tool/vx7-firmware-update"

tmp=$(mktemp -d /tmp/vx7-bench.XXXXXX)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

scale=${VX7_BENCH_SCALE:-1}
only=${VX7_BENCH_ONLY:-}
if [ "$scale" != 1 ]; then
    export QT_SCALE_FACTOR="$scale"
    echo "screen of $scale device pixels a point (QT_SCALE_FACTOR=$scale)"
fi
screen="$((1280 * scale))x$((1024 * scale))x24"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$tmp/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -s "$tmp/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$tmp/display")"
export XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/run" HOME="$tmp/home"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
export VX7_HID_SIMULATOR="$tmp/vx7.sock"
"$programs/vx7-sim" --socket "$VX7_HID_SIMULATOR" --state "$tmp/sim.state" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$VX7_HID_SIMULATOR" ] && break; sleep 0.05; done
sim() { "$programs/vx7-sim" ctl --socket "$VX7_HID_SIMULATOR" "$@" >/dev/null; }

# first_frame PROGRAM ARGS...: "MS WxH CPU-MS" of one run; the program is ended afterwards.
first_frame() {
    local out
    out=$("$frame" --timeout 30 -- "$@") || { echo "timeout"; return 0; }
    awk '{print $2, $4, $8}' <<<"$out"
}
# stats VALUES...: "min/median/max" with one decimal.
stats() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {printf "%.2f/%.2f/%.2f", v[1], v[int((NR+1)/2)], v[NR]}'; }

# A window that shows no first frame leaves the benchmark without its figures: a failure.
broken=0
measure() {  # measure LABEL PROGRAM...
    local label=$1; shift
    local size ratios=() cpuRatios=() ms=() ems=() i out e
    out=$(first_frame "$@")
    [ "$out" != timeout ] || { echo "$label: no first frame within 30 s"; broken=1; return; }
    read -r _ size _ <<<"$out"
    for i in $(seq "$pairs"); do
        # The empty window is sized in points, as Qt scales it by the same factor.
        e=$(first_frame "$empty" "$((${size%x*} / scale))" "$((${size#*x} / scale))")
        out=$(first_frame "$@")
        [ "$out" != timeout ] && [ "$e" != timeout ] ||
            { echo "$label: no first frame within 30 s"; broken=1; return; }
        local a b ca cb
        read -r a _ ca <<<"$out"
        read -r b _ cb <<<"$e"
        ms+=("$a") ems+=("$b")
        ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.3f", a / b}')")
        cpuRatios+=("$(awk -v a="$ca" -v b="$cb" 'BEGIN {printf "%.3f", a / b}')")
    done
    printf '%-34s first frame %s ms (empty %s ms), ratio min/median/max %s, n=%d, %s\n' \
        "$label" "$(stats "${ms[@]}")" "$(stats "${ems[@]}")" "$(stats "${ratios[@]}")" "$pairs" "$size"
    printf '%-34s processor time until then, ratio min/median/max %s\n' "" "$(stats "${cpuRatios[@]}")"
}

# status_mb PID FIELD: a field of /proc/PID/status in MB. VmRSS is what is resident now, VmHWM
# the most that ever was: a peak within a step (a picture decoded and dropped again) shows in
# VmHWM alone.
status_mb() { awk -v f="$2:" '$1 == f {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
memory() { echo "$(status_mb "$1" VmRSS) MB, peak $(status_mb "$1" VmHWM) MB"; }

if [ "$only" != memory ]; then
    echo "== first frame (paired with an empty Qt window of the same size)"
    measure "vx7-config, mouse present:" "$config"
    measure "vx7-firmware-update, mouse present:" "$updater"
    sim unplug
    measure "vx7-config, no mouse:" "$config"
    measure "vx7-firmware-update, no mouse:" "$updater"
    sim plug
fi
[ "$only" != frame ] || exit "$broken"


echo "== resident memory (now, and the peak since the program started)"
out=$("$frame" --keep --timeout 30 -- "$empty" 1070 700)
epid=$(awk '{print $6}' <<<"$out")
sleep 1.5
echo "empty Qt window after start: $(memory "$epid")"
kill "$epid"
out=$("$frame" --keep --timeout 30 -- "$config")
pid=$(awk '{print $6}' <<<"$out")
pids+=("$pid")
# The pages not on screen are built in idle moments after the first frame: within this wait.
sleep 1.5
echo "vx7-config after start: $(memory "$pid")"
startRss=$(status_mb "$pid" VmRSS) startPeak=$(status_mb "$pid" VmHWM)
win=$(xdotool search --onlyvisible --name '^VX7 Configuration Software$' | head -1)

# top_windows: the program's mapped top-level windows; new_window BEFORE: one BEFORE lacked.
top_windows() { xwininfo -root -children | awk '/\("vx7-config" "vx7-config"\)/ {print $1}' | sort; }
new_window() {
    local id
    for _ in $(seq 50); do
        id=$(comm -13 <(echo "$1") <(top_windows) | head -1)
        if [ -n "$id" ] && xwininfo -id "$id" | grep -q IsViewable; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}
clickin() {  # clickin WINDOW X Y: at the window's points
    xdotool mousemove --window "$1" $(($2 * scale)) $(($3 * scale)) sleep 0.05 click 1 sleep 0.4
}
clickw() { clickin "$win" "$@"; }
# open_window NAME WINDOW X Y: clicks there and prints the id of the window that opens ("" if none).
open_window() {
    local before id
    before=$(top_windows)
    clickin "$2" "$3" "$4"
    if id=$(new_window "$before"); then
        sleep 0.3
        echo "$id"
    else
        echo "  $1 did not open" >&2
    fi
}
# The kernel brings VmHWM up to date at some events only (when memory is given back), so a
# later read may show a lower peak than an earlier one: the largest read is kept.
peak=$startPeak
step() {  # step NAME: the memory after the step just taken
    printf '  after %-31s %s\n' "$1:" "$(memory "$pid")"
    peak=$(awk -v a="$peak" -v b="$(status_mb "$pid" VmHWM)" 'BEGIN {print (b > a) ? b : a}')
}
# Every page and popup the window has: the four tabs, the colour popup (Escape closes it), the
# lift-off menu and a bind menu (a click beside them closes them), the restore-defaults message
# (NO), the hotkey popup from the bind menu's "Keyboard key" (Cancel), and the no-mouse page.
clickw 401 61; step "the sensor page"
colour=$(open_window "the colour popup" "$win" 153 375); step "the colour popup"
[ -z "$colour" ] || { xdotool key Escape; sleep 0.3; }
menu=$(open_window "the lift-off menu" "$win" 867 306); step "the lift-off menu"
[ -z "$menu" ] || clickw 600 150
clickw 668 61; step "the support page"
message=$(open_window "the restore-defaults message" "$win" 956 269); step "the restore-defaults message"
[ -z "$message" ] || clickin "$message" 344 205
clickw 935 61; step "the help page"
clickw 134 61; step "the button page"
menu=$(open_window "a bind menu" "$win" 767 350); step "a bind menu"
if [ -n "$menu" ]; then
    # Nine entries of equal height; "Keyboard key" is the eighth. The menu's size is in pixels.
    eval "$(xdotool getwindowgeometry --shell "$menu")"
    hotkey=$(open_window "the hotkey popup" "$menu" $((WIDTH / 2 / scale)) $((HEIGHT * 15 / 18 / scale)))
    step "the hotkey popup"
    [ -z "$hotkey" ] || clickin "$hotkey" 377 223
fi
sim unplug; sleep 1; step "the no-mouse page"
sim plug; sleep 2; step "the mouse back"
echo "vx7-config after start: ${startRss} MB, peak ${startPeak} MB;" \
    "after every page and popup: $(status_mb "$pid" VmRSS) MB, peak $peak MB"

[ "$only" != memory ] || exit 0
echo "== page switch and popups (the window thread's time from the press to the painted window)"
"$build/bench/startup/vx7-page-switch" "$programs" 2>/dev/null
exit "$broken"
