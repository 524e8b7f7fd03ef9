#!/usr/bin/env bash
# The kernel stage: boots Debian's packaged kernel in QEMU (no KVM needed) on this machine's root,
# shared read-only over 9p, and runs the suite there against `vx7-sim --uhid`: the real hidraw
# driver, the real uhid device, a real systemd-udevd. Usage: kernel-stage.sh BUILD_DIR
#
# The kernel package is fetched once and kept in BUILD_DIR/kernel. The stage fails when QEMU
# cannot run or the guest reports any failure; it never skips quietly.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: kernel-stage.sh BUILD_DIR}" && pwd)
kdir=$build/kernel
start=$(date +%s)

fail() { echo "kernel stage: FAILED: $*" >&2; exit 1; }

command -v qemu-system-x86_64 >/dev/null || fail "qemu-system-x86_64 is not installed (scripts/setup.sh installs qemu-system-x86)."
[ -x /bin/busybox ] || fail "/bin/busybox is missing (scripts/setup.sh installs busybox-static)."
[ -x /lib/systemd/systemd-udevd ] || fail "/lib/systemd/systemd-udevd is missing (scripts/setup.sh installs udev)."
for p in vx7-sim vx7ctl; do
  [ -x "$build/opt/vx7/$p" ] || fail "$build/opt/vx7/$p is not built."
done
[ -x "$build/tests/kernel/vx7-watch-events" ] || fail "$build/tests/kernel/vx7-watch-events is not built."
[ -f "$build/opt/vx7/VX7 Firmware Update Tool/config.ini" ] ||
  fail "the demo firmware release in $build/opt/vx7/VX7 Firmware Update Tool is not built."

# --- the kernel, once ---------------------------------------------------------------------------
# The modules the guest loads, in dependency order (the package carries no modules.dep): virtio
# and 9p for the root, uhid and the generic HID driver for the emulated mouse.
modules="drivers/virtio/virtio_ring drivers/virtio/virtio drivers/virtio/virtio_pci_modern_dev
  drivers/virtio/virtio_pci_legacy_dev drivers/virtio/virtio_pci fs/netfs/netfs fs/fscache/fscache
  net/9p/9pnet net/9p/9pnet_virtio fs/9p/9p drivers/hid/hid drivers/hid/hid-generic
  drivers/hid/uhid"
mkdir -p "$kdir"
if [ ! -s "$kdir/vmlinux" ] || [ ! -s "$kdir/version" ] || [ ! -d "$kdir/modules" ]; then
  rm -rf "$kdir/root" "$kdir/modules" "$kdir"/*.deb "$kdir/vmlinux" "$kdir/version"
  # linux-image-amd64 is a metapackage; its one dependency is the versioned kernel.
  kernel_package() {
    apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/ {print $2; exit}'
  }
  pkg=$(kernel_package)
  # A machine whose package lists were cleaned knows no kernel package until it updates them.
  if [ -z "$pkg" ] && [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq >/dev/null 2>&1 || true
    pkg=$(kernel_package)
  fi
  [ -n "$pkg" ] || fail "apt-cache knows no linux-image-amd64 (run apt-get update)."
  (cd "$kdir" && apt-get download -q "$pkg" >/dev/null 2>"$kdir/download.log") ||
    fail "apt-get download $pkg failed: $(tail -n 3 "$kdir/download.log")"
  dpkg-deb -x "$kdir"/"$pkg"_*.deb "$kdir/root"
  rm -f "$kdir"/"$pkg"_*.deb
  # The package ships a bzImage; the uncompressed ELF inside it boots through its PVH entry,
  # which is much faster under TCG than the real-mode setup. Debian compresses it with xz.
  vmlinuz=$(ls "$kdir"/root/boot/vmlinuz-*)
  offset=$(LC_ALL=C grep -obUaP '\xFD7zXZ\x00' "$vmlinuz" | head -n 1 | cut -d: -f1 || true)
  [ -n "$offset" ] || fail "no xz stream in $vmlinuz."
  tail -c +$((offset + 1)) "$vmlinuz" | xz -dc >"$kdir/vmlinux.part" 2>/dev/null || true
  [ "$(head -c 4 "$kdir/vmlinux.part" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] ||
    fail "the kernel extracted from $vmlinuz is not an ELF file."
  # Only the kernel and the few modules are kept: the unpacked package is 400 MB.
  kver=$(ls "$kdir/root/lib/modules")
  mkdir -p "$kdir/modules"
  for m in $modules; do
    [ -f "$kdir/root/lib/modules/$kver/kernel/$m.ko" ] ||
      fail "module $m.ko is missing from $pkg."
    cp "$kdir/root/lib/modules/$kver/kernel/$m.ko" "$kdir/modules/"
  done
  rm -rf "$kdir/root" "$kdir/initramfs.cpio.gz"
  mv "$kdir/vmlinux.part" "$kdir/vmlinux"
  echo "$kver" >"$kdir/version"
fi
kver=$(cat "$kdir/version")

# --- the initramfs: busybox, the modules for 9p and HID, an init that switches root ------------
initrd=$kdir/initramfs.cpio.gz
if [ ! -s "$initrd" ] || [ "$0" -nt "$initrd" ]; then
  tree=$kdir/initramfs
  rm -rf "$tree"
  mkdir -p "$tree"/{bin,dev,proc,sys,newroot,modules}
  cp /bin/busybox "$tree/bin/busybox"
  order=""
  for m in $modules; do
    cp "$kdir/modules/$(basename "$m").ko" "$tree/modules/"
    order="$order $(basename "$m").ko"
  done
  cat >"$tree/init" <<INIT
#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc; echo "guest: initramfs at \$(cut -d" " -f1 /proc/uptime) s"
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
for m in $order; do insmod /modules/\$m || echo "guest: insmod \$m failed"; done
# The host's root, read-only; what the tests write goes to tmpfs.
mount -t 9p -o trans=virtio,version=9p2000.L,ro,msize=262144,cache=loose root /newroot ||
  { echo "guest: cannot mount the host's root over 9p"; poweroff -f; }
echo "guest: root mounted at \$(cut -d" " -f1 /proc/uptime) s"
# The checkout and the build tree may live in a folder the tmpfs covers (a clone in /tmp or in
# root's home): each is held aside before, and put back where it was when the tmpfs hid it.
# A link among them is followed inside the host's root, where its target lies.
n=0
for p in \$(echo "\$VX7_KEEP" | tr , " "); do
  mkdir -p /keep/\$n
  real=\$(chroot /newroot /bin/readlink -f "\$p") && mount --bind "/newroot\$real" /keep/\$n ||
    { echo "guest: cannot reach \$p"; poweroff -f; }
  n=\$((n + 1))
done
for d in tmp run var/tmp root; do mount -t tmpfs tmpfs /newroot/\$d; done
n=0
for p in \$(echo "\$VX7_KEEP" | tr , " "); do
  if [ -d "/newroot\$p" ]; then
    umount /keep/\$n
  else
    mkdir -p "/newroot\$p" && mount --move /keep/\$n "/newroot\$p" ||
      { echo "guest: cannot put \$p back"; poweroff -f; }
  fi
  n=\$((n + 1))
done
mount --move /dev /newroot/dev
mount --move /proc /newroot/proc
mount --move /sys /newroot/sys
exec switch_root /newroot /bin/bash "\$VX7_GUEST"
INIT
  chmod +x "$tree/init"
  (cd "$tree" && find . | cpio -o -H newc --quiet | gzip -1) >"$initrd"
fi

# --- boot ---------------------------------------------------------------------------------------
# The log's own path (the build tree may be reached through a link that goes away after).
log=$(cd "$kdir" && pwd -P)/guest.log
guest=$root/tests/kernel/guest.sh
echo "kernel stage: booting Debian's kernel $kver under QEMU (TCG, 1 vCPU)"
# no_timer_check: on a loaded machine the emulated timer can look broken to the kernel's early
# check, which then panics. mitigations=off: the guest runs only this suite, and the page-table
# switches of the mitigations are slow under TCG. The paths travel on the kernel's command line.
case "$root$build" in
  *" "* | *,*) fail "the source and build paths must not contain spaces or commas (they go on the kernel's command line)." ;;
esac
# The folders the guest must see, the outer one first (a build tree inside the checkout comes
# back with it); one word on the command line, comma-separated.
keep=$(printf '%s\n' "$root" "$build" | awk '{print length($0), $0}' | sort -n | cut -d' ' -f2- | paste -sd,)
set +e
# Not niced: the guest's checks sample the mouse while an update runs on the real clock, and a
# starved guest would sample too seldom beside other work on the machine.
timeout 600 qemu-system-x86_64 -accel tcg -smp 1 -m 1G -nographic -no-reboot -nodefaults -serial stdio -nic none \
  -kernel "$kdir/vmlinux" -initrd "$initrd" \
  -append "console=ttyS0 loglevel=4 no_timer_check mitigations=off panic=-1 VX7_GUEST=$guest VX7_BUILD=$build VX7_ROOT=$root VX7_KEEP=$keep" \
  -virtfs local,path=/,mount_tag=root,security_model=none,readonly=on,multidevs=remap \
  </dev/null >"$log" 2>&1
rc=$?
set -e
tr -d '\r' <"$log" | sed -n '/^guest: /,$p' | grep -v '^\s*$' || true
elapsed=$(( $(date +%s) - start ))
if [ $rc -eq 124 ]; then
  fail "QEMU did not finish within 600 s (log: $log)."
elif [ $rc -ne 0 ]; then
  fail "QEMU could not run (exit $rc): $(tr -d '\r' <"$log" | head -n 5)"
fi
summary=$(tr -d '\r' <"$log" | grep -E '^[0-9]+ passed, [0-9]+ failed$' | tail -n 1 || true)
if [ -z "$summary" ]; then
  tr -d '\r' <"$log" | tail -n 20 >&2
  fail "the guest never reported its result (log: $log)."
fi
case "$summary" in
  *" 0 failed") echo "kernel stage: $summary in ${elapsed} s" ;;
  *) fail "$summary (log: $log)" ;;
esac
