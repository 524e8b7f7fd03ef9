#!/usr/bin/env bash
# The harness itself: a private X server and the emulator come up and answer.
source "$(dirname "$0")/lib.sh"
e2e_setup
xdpyinfo >/dev/null 2>&1 || xdotool getdisplaygeometry >/dev/null || fail "X server not answering"
"$PROGRAMS/vx7ctl" info | grep -q 'V1.09' || fail "vx7ctl info through the emulator"
echo "ok"
