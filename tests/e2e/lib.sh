# Shared helpers of the end-to-end scripts. Source it, then call e2e_setup once.
#   e2e_setup            private X server, temporary folder, data home, emulator on a socket
#   sim_ctl VERB...      drives the emulator
#   wait_window NAME     waits for a mapped window whose name is NAME, prints its id
#   click WIN X Y        a left click at window-relative pixels
#   shot WIN FILE        screenshot of the window (PNG)
#   pixel FILE X Y       "r,g,b" of one pixel of a screenshot
#   fail MESSAGE         ends the case with status 1
# Everything started here is stopped when the script ends.
set -euo pipefail

: "${VX7_BUILD_DIR:?VX7_BUILD_DIR must name the build tree}"
PROGRAMS="$VX7_BUILD_DIR/opt/vx7"
E2E_PIDS=()

fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "-- $*"; }

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    [ -n "${E2E_TMP:-}" ] && rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

# Runs a program in the background and keeps its pid for the clean-up.
spawn() { "$@" & E2E_PIDS+=($!); }

e2e_setup() {
    E2E_TMP=$(mktemp -d /tmp/vx7-e2e.XXXXXX)
    # A private X server per case: it writes its display number into a file once it is up.
    # -noreset: by default the server resets when its last client leaves, and a program that
    # connects during the reset is turned away ("could not connect to display").
    # E2E_SCREEN: another screen size, e.g. for a window drawn at twice its size.
    Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1280x1024x24}" -nolisten tcp -noreset 3>"$E2E_TMP/display" \
        >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_PIDS+=($!)
    local number="" i
    for i in $(seq 200); do
        number=$(cat "$E2E_TMP/display" 2>/dev/null || true)
        [ -n "$number" ] && break
        sleep 0.05
    done
    [ -n "$number" ] || fail "Xvfb did not start"
    export DISPLAY=":$number"
    export XDG_DATA_HOME="$E2E_TMP/data" XDG_RUNTIME_DIR="$E2E_TMP/run" HOME="$E2E_TMP/home"
    mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$HOME"
    chmod 700 "$XDG_RUNTIME_DIR"
    unset QT_QPA_PLATFORM
    export VX7_HID_SIMULATOR="$E2E_TMP/vx7.sock"
    spawn "$PROGRAMS/vx7-sim" --socket "$VX7_HID_SIMULATOR" --state "$E2E_TMP/sim.state" "$@"
    for i in $(seq 100); do [ -S "$VX7_HID_SIMULATOR" ] && return 0; sleep 0.05; done
    fail "the emulator did not come up"
}

sim_ctl() { "$PROGRAMS/vx7-sim" ctl --socket "$VX7_HID_SIMULATOR" "$@"; }

# wait_window NAME [SECONDS]: the id of the first visible window with exactly that name.
wait_window() {
    local name=$1 seconds=${2:-20} id="" i
    for i in $(seq $((seconds * 10))); do
        id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    fail "no window named '$name' after ${seconds}s"
}

# wait_gone NAME [SECONDS]: no visible window of that name is left.
wait_gone() {
    local name=$1 seconds=${2:-20} i
    for i in $(seq $((seconds * 10))); do
        xdotool search --onlyvisible --name "^${name}\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "window '$name' still shown after ${seconds}s"
}

click() {
    local win=$1 x=$2 y=$3
    xdotool mousemove --window "$win" "$x" "$y" sleep 0.05 click 1
}

shot() { import -window "$1" "$2"; }

pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }

# until_true SECONDS COMMAND...: retries a check every 0.1 s.
until_true() {
    local seconds=$1 i; shift
    for i in $(seq $((seconds * 10))); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}
