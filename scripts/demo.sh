#!/usr/bin/env bash
# Set up, build, and run the main job on the emulator: start vx7-sim, show the firmware
# version, read the settings block, write it back with the first CPI step changed, read it
# again to show the change (raw, and as the configuration program reads it), stop the emulator.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh
cmake -S "$root" -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX7_BUILD_TESTS=OFF >/dev/null
cmake --build build/demo -j "$(nproc)" --target vx7-sim vx7ctl

bin=$root/build/demo/opt/vx7
work=$(mktemp -d)
sim_pid=
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export VX7_HID_SIMULATOR=$work/vx7.sock
"$bin/vx7-sim" --socket "$VX7_HID_SIMULATOR" >/dev/null &
sim_pid=$!
for _ in $(seq 100); do [ -S "$VX7_HID_SIMULATOR" ] && break; sleep 0.05; done

echo "== vx7ctl info"
"$bin/vx7ctl" info

echo "== the settings block on the mouse (first 8 lines)"
"$bin/vx7ctl" block read > "$work/before.hex"
head -8 "$work/before.hex"

# CPI step 1 lives at bytes 52-55 (X and Y, 16-bit little-endian): set both to 1200.
perl -ne 'print pack("H*", join("", split))' "$work/before.hex" > "$work/block.bin"
perl -e 'open(my $f, "+<", $ARGV[0]) or die; binmode $f; seek($f, 52, 0); print $f pack("v v", 1200, 1200); close $f' "$work/block.bin"

echo "== writing it back with CPI step 1 = 1200"
"$bin/vx7ctl" block write "$work/block.bin"

echo "== read again (first 8 lines; bytes 52-55 of line 4 now read b0 04 b0 04)"
"$bin/vx7ctl" block read > "$work/after.hex"
head -8 "$work/after.hex"
diff <(sed -n 4p "$work/before.hex") <(sed -n 4p "$work/after.hex") | sed 's/^/   /' || true

echo "== the mouse's settings as the configuration program reads them"
"$bin/vx7ctl" read --data "$work/data" | grep -E '^(name|cpiX|cpiY|liftOffCode|smoothing):'

# With a display, the update program's window against the same emulator.
if [ -n "${DISPLAY:-}" ]; then
    cmake --build build/demo -j "$(nproc)" --target vx7-firmware-update >/dev/null
    echo "== the firmware update window: press Update, then OK"
    "$bin/VX7 Firmware Update Tool/vx7-firmware-update" || true
    "$bin/vx7ctl" info
fi

echo "== stopping the emulator"
kill "$sim_pid"
wait "$sim_pid" || true
sim_pid=
echo "done"
