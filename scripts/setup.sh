#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests need.
# Idempotent and non-interactive; run as root (or through sudo).
set -euo pipefail

packages=(
  # toolchain
  build-essential g++ cmake ninja-build pkg-config git ccache
  # clang for the libFuzzer targets
  clang libclang-rt-14-dev
  # core libraries
  libcli11-dev nlohmann-json3-dev libudev-dev libutfcpp-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the two windows and their pictures
  qt6-base-dev qt6-base-dev-tools libgl-dev fonts-liberation libfontconfig-dev libpng-dev
  # end-to-end checks of the real windows
  xvfb xauth xdotool x11-apps imagemagick trayer
  # the start-up benchmark watches the first frame through the X DAMAGE extension
  libxcb-damage0-dev
  # checks of the Debian package
  lintian desktop-file-utils appstream dpkg-dev fakeroot file help2man
  # the package is made by debhelper; its check reads the update window's notice with xclip
  debhelper xclip
  # vx7ctl's JSON checked against its schema, its completions in each shell, its manual pages
  python3-jsonschema bash-completion zsh fish man-db groff-base
  # the kernel stage: Debian's kernel booted in QEMU with a busybox initramfs, a real udev inside
  qemu-system-x86 busybox-static cpio udev xz-utils
  # desktops: the Wayland platform and a compositor to run it in, the accessibility bus and its
  # Python client, a D-Bus session for the StatusNotifierItem tray host
  qt6-wayland weston at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-dbus python3-gi dbus-x11
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "setup: installed ${missing[*]}"
