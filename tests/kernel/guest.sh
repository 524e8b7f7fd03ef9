#!/bin/bash
# The kernel stage's guest: runs as the first process of a QEMU guest booted from Debian's
# kernel, on this machine's root (read-only over 9p) with tmpfs over /tmp, /run, /var/tmp and
# /root; the checkout and the build tree stay visible wherever they are.
# It drives the suite against `vx7-sim --uhid` through the kernel's real hidraw driver and a
# real systemd-udevd, prints each step with its output, and ends with "N passed, N failed".
set -u
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
export HOME=/root XDG_DATA_HOME=/root/data XDG_CONFIG_HOME=/root/config LANG=C.UTF-8
build=${VX7_BUILD:?}
src=${VX7_ROOT:?}
bin=$build/opt/vx7
sock=/tmp/vx7.sock
work=/tmp/kernel-stage
mkdir -p "$work" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
# The lock folder as systemd's tmpfiles makes it on every boot: our programs take turns there.
mkdir -p -m 1777 /run/lock
passed=0
failed=0

finish() {
  echo "$passed passed, $failed failed"
  /bin/busybox reboot -f
}

# say TEXT: one transcript line. run CMD...: runs it, shows its output, keeps it in $out.
say() { echo "guest: $*"; }
run() {
  say "\$ $*"
  out=$("$@" 2>&1)
  rc=$?
  # Long outputs (a 1024-byte block is 64 lines) show their start.
  [ -n "$out" ] && printf '%s\n' "$out" | head -n 16 | sed 's/^/guest:   /'
  [ "$(grep -c '' <<<"$out")" -gt 16 ] && say "  ..." 
  [ $rc -eq 0 ] || say "  (exit $rc)"
  return $rc
}
check() {  # check NAME CONDITION...
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
    say "PASS $name"
  else
    failed=$((failed + 1))
    say "FAIL $name"
  fi
}
has() { grep -qF -- "$1" <<<"$out"; }
wait_for() {  # wait_for SECONDS CONDITION...
  local until=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -ge $until ] && return 1
    sleep 0.1
  done
}
node_of() { basename "$(ls -d /sys/bus/hid/devices/0003:22D4:"$1".*/hidraw/hidraw* 2>/dev/null | head -n 1)"; }
present() { [ -n "$(node_of "$1")" ] && [ -e "/dev/$(node_of "$1")" ]; }
gone() { [ -z "$(node_of "$1")" ]; }

say "kernel $(uname -r), up $(cut -d' ' -f1 /proc/uptime) s"

# A real udev with the package's rule. /run is ours, so the rule goes there.
mkdir -p /run/udev/rules.d
cp "$src/packaging/70-vx7.rules" /run/udev/rules.d/
/lib/systemd/systemd-udevd --daemon >/dev/null 2>&1
check "systemd-udevd runs" wait_for 10 udevadm control --ping

# The emulated mouse through /dev/uhid; its control verbs stay on the socket.
"$bin/vx7-sim" --socket "$sock" --uhid >"$work/sim.log" 2>&1 &
sim_pid=$!
ctl() { "$bin/vx7-sim" ctl --socket "$sock" "$@"; }
check "vx7-sim --uhid creates 22D4:1803 and its hidraw node" wait_for 10 present 1803
udevadm settle -t 10
node=/dev/$(node_of 1803)
say "$(cat "$work/sim.log")"

run "$bin/vx7ctl" devices
check "devices lists the mouse in normal mode by its node" \
  has "1: VX7 normal mode, firmware V1.09, $node"
check "one line for the one mouse" test "$(grep -c . <<<"$out")" -eq 1
run "$bin/vx7ctl" devices --verbose
check "devices --verbose lists the node with its vendor collection" \
  has "$node  product 0x1803  version 0x0109  collections 0xFF01/0x0002"
check "only the vendor interface by default" test "$(grep -c . <<<"$out")" -eq 2

run "$bin/vx7ctl" info
check "info reads the version from the HID device (no USB parent)" test "$out" = V1.09

run udevadm info "$node"
check "the node carries the uaccess tag" has "uaccess"
# Without a USB parent only the lines matching the HID device's name can give the tag: the
# rule's USB attribute lines alone leave the node without it.
tags() { udevadm test --action=add "/sys/class/hidraw/${node#/dev/}" 2>/dev/null | grep -E '^(CURRENT_)?TAGS='; }
out=$(tags)
say "  with the rule: $(tr '\n' ' ' <<<"$out")"
check "udev's own test of the rule gives the node the tag" grep -q "^CURRENT_TAGS=.*:uaccess:" <<<"$out"
grep -v KERNELS "$src/packaging/70-vx7.rules" >/run/udev/rules.d/70-vx7.rules
out=$(tags)
say "  with its USB attribute lines only: $(tr '\n' ' ' <<<"$out")"
check "the tag comes from the HID device name lines" test -z "$(grep "^CURRENT_TAGS=.*:uaccess:" <<<"$out")"
cp "$src/packaging/70-vx7.rules" /run/udev/rules.d/

run setpriv --reuid=65534 --regid=65534 --clear-groups "$bin/vx7ctl" info
check "info without access says permission denied with the udev hint" \
  has "permission denied (install the udev rule, see README)"

run "$bin/vx7ctl" show
check "show reads the settings" has "cpi 1: 400 on"
run "$bin/vx7ctl" set cpi 1 1200 lift-off 3mm button 4 ctrl+c
check "set applies through the real node" test $rc -eq 0
run "$bin/vx7ctl" show
check "show has the change" has "1200"
run "$bin/vx7ctl" read
check "read shows the saved profile with the mouse over it" test $rc -eq 0
run "$bin/vx7ctl" apply
check "apply writes the saved profile" test $rc -eq 0

# Block write, then read: the bytes come back through the kernel.
head -c 1024 /dev/urandom >"$work/block.bin"
run "$bin/vx7ctl" block write "$work/block.bin"
check "block write" test $rc -eq 0
run "$bin/vx7ctl" block read
first=$(od -An -tx1 -N16 "$work/block.bin" | tr -s ' ' | sed 's/^ //')
check "block read gives back the written bytes" has "$first"
check "block read agrees with the emulator's own dump" test "$out" = "$(ctl dump-block)"

# Busy through the status byte: the program polls and succeeds.
ctl busy 3 >/dev/null
run "$bin/vx7ctl" block read
check "busy replies are polled through the node" test $rc -eq 0

# A reply the kernel hands back shorter than its report is a failed read, never zeros.
ctl short 64 5 >/dev/null
run "$bin/vx7ctl" block read
check "a cut reply through the node is a failed read, told as such" \
  test $rc -ne 0 -a -n "$(grep -F "cut short: 64 of its 1041 bytes" <<<"$out")"

# Hotplug: the udev monitor sees the node leave and come back.
"$build/tests/kernel/vx7-watch-events" 120 >"$work/watch.log" 2>&1 &
watch_pid=$!
wait_for 10 grep -q watching "$work/watch.log"
run ctl unplug
wait_for 10 gone 1803
run ctl plug
wait_for 10 present 1803
wait_for 20 grep -q "^arrival" "$work/watch.log"
kill "$watch_pid" 2>/dev/null
wait "$watch_pid" 2>/dev/null
out=$(cat "$work/watch.log")
printf '%s\n' "$out" | sed 's/^/guest:   /'
check "the watcher sees the removal" has "removal /devices/virtual/misc/uhid/0003:22D4:1803."
check "the watcher sees the arrival" grep -q "^arrival /devices/virtual/misc/uhid/0003:22D4:1803\..*/hidraw/hidraw" <<<"$out"
udevadm settle -t 10
node=/dev/$(node_of 1803)

# waits_its_turn FILE WHAT: while another program holds FILE for 3 s, vx7ctl waits, then succeeds.
waits_its_turn() {
    flock -x "$1" sleep 3 &
    local hold_pid=$! start
    sleep 0.3
    start=$SECONDS
    run "$bin/vx7ctl" block read
    took=$((SECONDS - start))
    say "  (took about $took s)"
    check "a held $2 makes the next program wait, then it succeeds" test $rc -eq 0 -a $took -ge 2
    wait "$hold_pid"
}
# Two programs on the real node: while another holds the node, vx7ctl waits its turn.
waits_its_turn "$node" node
# Our own programs take turns through the user's lock file, which outlasts the node.
lock=/run/lock/vx7-mouse-$(id -u).lock
waits_its_turn "$lock" "lock file"
check "the lock file is a regular file no other user can open" \
  test -f "$lock" -a ! -L "$lock" -a "$(stat -c %a "$lock")" = 600
# Another user's lock file in the shared folder, kept locked: told at once, not waited on.
rm -f "$lock"
setpriv --reuid=65534 --regid=65534 --clear-groups bash -c 'exec 9<>"$1"; flock 9; exec sleep 30' _ "$lock" &
planted=$!
wait_for 5 test -f "$lock"
wait_for 5 bash -c '! flock -n "$1" true' _ "$lock"
run "$bin/vx7ctl" block read
check "another user's lock file is told, not waited on as busy" \
  has "belongs to another user (uid 65534); nothing was sent to the mouse."
kill "$planted" 2>/dev/null
wait "$planted" 2>/dev/null
rm -f "$lock"
head -c 1024 /dev/zero | tr '\0' '\252' >"$work/a.bin"
head -c 1024 /dev/zero | tr '\0' '\125' >"$work/b.bin"
"$bin/vx7ctl" block write "$work/a.bin" & a=$!
"$bin/vx7ctl" block write "$work/b.bin" & b=$!
wait $a; rca=$?
wait $b; rcb=$?
run "$bin/vx7ctl" block read
bytes=$(tr ' ' '\n' <<<"$out" | grep . | sort -u | tr -d '\n')
check "two programs writing at once both succeed, one after the other" test $rca -eq 0 -a $rcb -eq 0
check "the block is one program's whole block, never a mix" test "$bytes" = aa -o "$bytes" = 55

# The demo image carries the emulator's marker: refused on a kernel node, nothing sent.
run "$bin/vx7ctl" firmware update --dir "$bin/VX7 Firmware Update Tool"
check "the demo image is refused on a kernel node" test $rc -ne 0
check "refused as made for the emulator (not for want of the release)" \
  has "is made for the VX7 emulator and cannot be written to a real mouse."
check "the refused update left the mouse in normal mode" present 1803

# A whole update through the restart: 1803 leaves, 1802 comes and goes, 1803 comes back.
mkdir -p "$work/fw"
head -c 3000 /dev/urandom >"$work/payload.bin"
printf 'PAYLOAD!' | dd of="$work/payload.bin" conv=notrunc status=none
# An image without the emulator's marker leaves the emulated mouse on its version, and the update
# counts only a mouse back on the release's version: the release names the one it keeps, which
# is the one the mouse runs, so the update is forced.
run "$bin/vx7ctl" firmware pack --name VX7 "$work/payload.bin" "$work/fw/VX7_1.09.bin"
printf '[VX7]\nVersion=1.09\nName=VX7_1.09.bin\n' >"$work/fw/config.ini"
"$build/tests/kernel/vx7-watch-events" 200 >"$work/watch2.log" 2>&1 &
watch_pid=$!
wait_for 10 grep -q watching "$work/watch2.log"
# Meanwhile another program tries the lock file whenever the mouse is out of normal mode and the
# finish is not yet counted: restarting, or in its boot loader, the update keeps it throughout.
finished() { ! ctl flash-stats | grep -q "finishes=0"; }
"$bin/vx7ctl" firmware update --force --dir "$work/fw" >"$work/update.log" 2>&1 &
update_pid=$!
probes=0
got=0
# The loop sleeps only while the mouse is there: a slow guest samples the restart as often as it
# can.
while kill -0 "$update_pid" 2>/dev/null; do
  if ! present 1803 && ! finished; then
    if flock -n "$lock" true; then free=1; else free=0; fi
    if ! finished; then
      probes=$((probes + 1))
      got=$((got + free))
    fi
  else
    sleep 0.05
  fi
done
wait "$update_pid"
say "$ vx7ctl firmware update --force --dir $work/fw (exit $?)"
out=$(cat "$work/update.log")
printf '%s
' "$out" | sed 's/^/guest:   /'
check "firmware update completes through the kernel" has "Firmware update complete."
say "  ($probes tries of another program during the update, $got got the mouse)"
check "no other program gets the mouse from the restart command to the finish" \
  test "$probes" -gt 0 -a "$got" -eq 0
wait_for 20 grep -q "^arrival .*0003:22D4:1803" "$work/watch2.log"
kill "$watch_pid" 2>/dev/null
wait "$watch_pid" 2>/dev/null
out=$(grep -v watching "$work/watch2.log" | sed 's|/devices/virtual/misc/uhid/||; s|\.[0-9A-F]*/hidraw/hidraw[0-9]*||')
printf '%s\n' "$out" | sed 's/^/guest:   /'
check "the restart was 1803 away, 1802 there and away, 1803 back" \
  test "$(tr '\n' ' ' <<<"$out")" = "removal 0003:22D4:1803 arrival 0003:22D4:1802 removal 0003:22D4:1802 arrival 0003:22D4:1803 "
run ctl dump-flash 8 1
check "the payload is in the mouse's flash" has "50 41 59 4c 4f 41 44 21"
wait_for 10 present 1803
run "$bin/vx7ctl" info
check "the mouse answers in normal mode after the update" test $rc -eq 0

# The boot loader's node is the user's too.
run ctl bootloader
wait_for 10 present 1802
udevadm settle -t 10
run udevadm info "/dev/$(node_of 1802)"
check "the boot loader's node (22D4:1802) carries the uaccess tag" has "uaccess"

# A second emulator would stand beside the first: refused.
run "$bin/vx7-sim" --socket /tmp/second.sock --uhid
check "a second --uhid emulator is refused in one sentence" \
  has "vx7-sim: another emulated VX7 is already present (/dev/$(node_of 1802)); stop that emulator first."

kill "$sim_pid" 2>/dev/null
wait "$sim_pid" 2>/dev/null
check "the emulator's devices leave with it" wait_for 5 gone 1802

# All three interfaces, as the mouse has them: the vendor one is still the one used. Under uhid
# each interface is a HID device of its own with no USB device above them, so the pointer and
# the keyboard are not taken for another VX7: one mouse, by its vendor interface.
"$bin/vx7-sim" --socket "$sock" --uhid --all-interfaces >"$work/sim2.log" 2>&1 &
sim_pid=$!
wait_for 10 test "$(ls -d /sys/bus/hid/devices/0003:22D4:1803.* 2>/dev/null | wc -l)" -eq 3
udevadm settle -t 10
run "$bin/vx7ctl" devices --verbose
check "--all-interfaces: still one mouse, found by its vendor interface" \
  test "$(grep -c ': VX7 normal mode' <<<"$out")$(grep -c 'collections 0xFF01/0x0002$' <<<"$out")" = 11
run "$bin/vx7ctl" block read
check "the vendor interface is found beside the others" test $rc -eq 0
kill "$sim_pid" 2>/dev/null
wait "$sim_pid" 2>/dev/null
finish
