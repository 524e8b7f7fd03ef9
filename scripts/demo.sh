#!/usr/bin/env bash
# The main job on the emulator. Sets up and builds the suite, starts a fresh emulated mouse,
# then: with a display, opens the configuration program against it (its support page starts
# the firmware update window); without one, walks through vx7ctl and writes the README's
# pictures of both windows under a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ -n "${DISPLAY:-}" ]; then
    echo "demo: a display is present: the configuration program opens against a fresh emulator"
else
    echo "demo: no display: the vx7ctl walk-through, then the windows' pictures under Xvfb into docs/"
fi

bash scripts/setup.sh >/dev/null
cmake -S "$root" -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX7_BUILD_TESTS=OFF \
    -DVX7_BUILD_BENCH=OFF >/dev/null
cmake --build build/demo -j "$(nproc)"

bin=$root/build/demo/opt/vx7
work=$(mktemp -d)
sim_pid=
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

if [ -n "${DISPLAY:-}" ]; then
    export VX7_HID_SIMULATOR=$work/vx7.sock XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    "$bin/vx7-sim" --socket "$VX7_HID_SIMULATOR" --state "$work/sim.state" >/dev/null &
    sim_pid=$!
    for _ in $(seq 100); do [ -S "$VX7_HID_SIMULATOR" ] && break; sleep 0.05; done
    "$bin/vx7-sim" ctl --socket "$VX7_HID_SIMULATOR" restart-delay 300 >/dev/null
    echo "== vx7-config against the emulator ($VX7_HID_SIMULATOR)"
    echo "   try: bind a button, change a CPI step, Apply; Support > Update starts the update"
    echo "   window with the build's demo image (1.10). Close the window (or Exit Software in"
    echo "   the tray menu) to end the demo."
    "$bin/vx7-config" || true
    echo "== the mouse now holds"
    "$bin/vx7ctl" info
    "$bin/vx7ctl" show
    exit 0
fi

export VX7_HID_SIMULATOR=$work/vx7.sock XDG_DATA_HOME=$work/data
"$bin/vx7-sim" --socket "$VX7_HID_SIMULATOR" >/dev/null &
sim_pid=$!
for _ in $(seq 100); do [ -S "$VX7_HID_SIMULATOR" ] && break; sleep 0.05; done

run() { echo "\$ vx7ctl $*"; "$bin/vx7ctl" "$@"; }
echo "== the mouse and its settings"
run info
run show
echo "== one call changes several settings, saves the profile and applies it"
run set cpi 1 1234 colour 1 '#ff0080' lift-off 3mm smoothing on button 3 scroll-up button 4 ctrl+a
run show
echo "== the raw settings block on the mouse (first 4 lines)"
"$bin/vx7ctl" block read | head -4
echo "== a refused change writes nothing"
run set button 1 disable || true

kill "$sim_pid"; wait "$sim_pid" 2>/dev/null || true
sim_pid=

echo "== pictures of both windows, the real programs under Xvfb against the emulator"
bash scripts/screenshots.sh build/demo docs
echo "done"
