#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks it as a distribution would: lintian,
# the desktop entries, the metainfo. As root it then installs it, runs what it installed
# (vx7ctl --version, vx7-config under Xvfb against the installed emulator), removes it and
# checks that nothing it installed is left behind.
#   scripts/check-package.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: check-package.sh BUILD_DIR}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/package/out/vx7-suite_*_*.deb)
echo "package: $deb"

echo "== lintian"
lintian_status=0
lintian --fail-on error "$deb" >"$build/package/lintian.txt" 2>&1 || lintian_status=$?
grep -v '^running with root' "$build/package/lintian.txt" || true
[ $lintian_status -eq 0 ] || { echo "lintian reports errors" >&2; exit 1; }

echo "== desktop entries and metainfo"
desktop-file-validate "$root"/packaging/*.desktop
appstreamcli validate --no-net "$root"/packaging/*.metainfo.xml

if [ "$(id -u)" -ne 0 ]; then
    echo "not root: installing the package is left out"
    exit 0
fi

echo "== install"
dpkg -i "$deb" >/dev/null
removed=0
remove() { [ $removed -eq 1 ] || { dpkg -r vx7-suite >/dev/null; removed=1; }; }
trap remove EXIT

for program in vx7-config vx7-firmware-update vx7ctl vx7-sim; do
    [ -x "/usr/bin/$program" ] || { echo "/usr/bin/$program is missing" >&2; exit 1; }
done
version=$(/usr/bin/vx7ctl --version)
echo "$version"
[ "$version" = "vx7ctl $(dpkg-query -W -f='${Version}' vx7-suite)" ] || { echo "wrong version" >&2; exit 1; }
[ -s /usr/share/man/man1/vx7ctl.1.gz ] || { echo "no manual page" >&2; exit 1; }

echo "== the installed configuration program under Xvfb, against the installed emulator"
(
    export VX7_BUILD_DIR="$build"
    # shellcheck source=../tests/e2e/lib.sh
    source "$root/tests/e2e/lib.sh"
    PROGRAMS=/usr/bin
    e2e_setup
    spawn /usr/bin/vx7-config
    pid=$!
    until_true 20 xdotool search --onlyvisible --pid "$pid" || fail "vx7-config from /usr/bin showed no window"
    echo "vx7-config shows its window"
)

echo "== remove"
files=$(dpkg -L vx7-suite | sort -r)
remove
left=$(while read -r path; do
    [ -n "$path" ] || continue
    if [ -L "$path" ] || [ -f "$path" ]; then echo "$path"; fi
done <<<"$files")
[ -d /opt/vx7 ] && left+=$'\n/opt/vx7'
if [ -n "$(echo "$left" | tr -d '[:space:]')" ]; then
    echo "left behind after removal:" >&2
    echo "$left" >&2
    exit 1
fi
echo "package checked: installed, run and removed without a trace"
