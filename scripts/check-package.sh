#!/usr/bin/env bash
# Builds the Debian package the Debian way (dpkg-buildpackage driving debian/rules) from the
# working tree and checks it as a distribution would: lintian --pedantic (no error, warning or
# hardening tag), the desktop entries, the metainfo. As root it then installs it, runs what it
# installed (vx7ctl --version, vx7-config under Xvfb against the installed emulator), upgrades
# it to a newer version and checks that the administrator's edits of /etc/vx7 stay, opens the
# installed update window with no firmware release and checks what it tells, then removes and
# purges it and checks that nothing it installed is left behind.
#   scripts/check-package.sh BUILD_DIR
# BUILD_DIR gives the test helpers (the label snapshot tool). The package is built from a copy
# of the working tree at one fixed path (VX7_PACKAGE_STAGE, default /var/tmp/vx7-package), the
# same for every checkout, so the compiler cache finds the objects of the last package build;
# a lock beside it lets one check at a time use it.
set -euo pipefail
build=$(cd "${1:?usage: check-package.sh BUILD_DIR}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
stage="${VX7_PACKAGE_STAGE:-/var/tmp/vx7-package}"
src="$stage/vx7-suite"
mkdir -p "$(dirname "$stage")"
exec 9>"$stage.lock"
flock 9

echo "== dpkg-buildpackage"
rm -rf "$stage"
mkdir -p "$src"
# The working tree as it stands: tracked and new files, nothing git ignores (no build trees).
(cd "$root" && git ls-files -z -co --exclude-standard |
    tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -xf - -C "$src"
started=$(date +%s)
if ! (cd "$src" && DEB_BUILD_OPTIONS="nocheck parallel=2" \
        dpkg-buildpackage -us -uc -b >"$stage/build.log" 2>&1); then
    tail -n 40 "$stage/build.log" >&2
    echo "dpkg-buildpackage failed (whole log: $stage/build.log)" >&2
    exit 1
fi
deb=$(ls "$stage"/vx7-suite_*_*.deb)
dbgsym=$(ls "$stage"/vx7-suite-dbgsym_*_*.deb)
echo "package: $deb ($(($(date +%s) - started)) s)"
echo "debug symbols: $dbgsym"

echo "== lintian"
lintian_status=0
lintian --pedantic --display-info --fail-on error,warning "$deb" "$dbgsym" \
    >"$stage/lintian.txt" 2>&1 || lintian_status=$?
grep -v '^running with root' "$stage/lintian.txt" || true
[ $lintian_status -eq 0 ] || { echo "lintian reports errors or warnings" >&2; exit 1; }
if grep -q 'hardening-' "$stage/lintian.txt"; then
    echo "lintian reports missing hardening" >&2
    exit 1
fi
if dpkg-deb -c "$deb" | grep -qiE '\.bin$'; then
    echo "the package ships a firmware image" >&2
    exit 1
fi
# Every skin sheet ships with its twice-size drawing beside it, for high-density screens.
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
sheets=$(grep -E '^\./opt/vx7/Resources/[^/]+\.bmp$|MSensor_Normal\.png$' <<<"$contents" |
    grep -v '@2x\.' || true)
[ -n "$sheets" ] || { echo "the package ships no skin sheets" >&2; exit 1; }
for sheet in $sheets; do
    grep -qxF "${sheet%.*}@2x.${sheet##*.}" <<<"$contents" ||
        { echo "no 2x sheet beside $sheet" >&2; exit 1; }
done
dpkg-deb --info "$deb" | grep -q 'Depends:.*libqt6widgets6' ||
    { echo "the package does not depend on the Qt libraries" >&2; exit 1; }
dpkg-deb --field "$deb" Depends | grep -qw 'qt6-wayland' ||
    { echo "the package does not bring Qt's Wayland platform" >&2; exit 1; }

echo "== desktop entries and metainfo"
desktop-file-validate "$root"/packaging/*.desktop
appstreamcli validate --no-net "$root"/packaging/*.metainfo.xml

if [ "$(id -u)" -ne 0 ]; then
    echo "not root: installing the package is left out"
    exit 0
fi

echo "== install"
dpkg -i "$deb" >/dev/null </dev/null
purged=0
purge() { [ $purged -eq 1 ] || { dpkg --purge vx7-suite >/dev/null; purged=1; }; }
trap purge EXIT

for program in vx7-config vx7-firmware-update vx7ctl vx7-sim; do
    [ -x "/usr/bin/$program" ] || { echo "/usr/bin/$program is missing" >&2; exit 1; }
done
version=$(dpkg-query -W -f='${Version}' vx7-suite)
shown=$(/usr/bin/vx7ctl --version)
echo "$shown"
[ "$shown" = "vx7ctl $version" ] || { echo "wrong version" >&2; exit 1; }
for page in vx7ctl vx7-config vx7-firmware-update vx7-sim; do
    [ -s "/usr/share/man/man1/$page.1.gz" ] || { echo "no manual page of $page" >&2; exit 1; }
done
[ -s /usr/share/bash-completion/completions/vx7ctl ] || { echo "no bash completion" >&2; exit 1; }
ls /usr/lib/udev/rules.d/70-vx7.rules /lib/udev/rules.d/70-vx7.rules 2>/dev/null | grep -q . ||
    { echo "no udev rule" >&2; exit 1; }
conffiles=$(dpkg-query -W -f='${Conffiles}\n' vx7-suite | awk 'NF { print $1 }' | sort)
[ "$conffiles" = $'/etc/vx7/Config.ini\n/etc/vx7/config.ini' ] ||
    { echo "the conffiles are not the two settings files: $conffiles" >&2; exit 1; }
if find /opt/vx7 -iname config.ini | grep -q .; then
    echo "a settings file is installed under /opt/vx7 besides /etc/vx7" >&2
    exit 1
fi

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

echo "== an upgrade keeps the administrator's edits of /etc/vx7"
printf 'SupportHost=support.example.com\n' >>/etc/vx7/Config.ini
printf '; edited by the administrator\n' >>/etc/vx7/config.ini
edited=$(md5sum /etc/vx7/Config.ini /etc/vx7/config.ini)
rm -rf "$stage/bumped"
dpkg-deb -R "$deb" "$stage/bumped"
sed -i "s/^Version: .*/Version: $version+1/" "$stage/bumped/DEBIAN/control"
dpkg-deb --root-owner-group -b "$stage/bumped" "$stage/vx7-suite-bumped.deb" >/dev/null
dpkg -i "$stage/vx7-suite-bumped.deb" >/dev/null </dev/null
[ "$(dpkg-query -W -f='${Version}' vx7-suite)" = "$version+1" ] || { echo "not upgraded" >&2; exit 1; }
[ "$(md5sum /etc/vx7/Config.ini /etc/vx7/config.ini)" = "$edited" ] ||
    { echo "the upgrade replaced the edited settings files" >&2; exit 1; }
echo "upgraded to $version+1; both edited settings files kept"

echo "== the installed update window with no firmware release"
(
    export VX7_BUILD_DIR="$build"
    # shellcheck source=../tests/e2e/lib.sh
    source "$root/tests/e2e/lib.sh"
    PROGRAMS=/usr/bin
    e2e_setup
    title="VX7 Firmware Update Tool"
    spawn /usr/bin/vx7-firmware-update 2>"$E2E_TMP/updater.err"
    pid=$!
    win=$(wait_window "$title")
    # The notice is a message box of the same title on top of the window; the program writes
    # the box's text to stderr as well.
    box=""
    for _ in $(seq 200); do
        box=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | grep -vx "$win" | head -1 || true)
        [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || fail "the update window told nothing"
    want="vx7-firmware-update: No firmware release is installed: download one from https://support.example.com/downloads and add it with \"vx7ctl firmware add FOLDER\", which copies it into $XDG_DATA_HOME/vx7/firmware."
    grep -qxF "$want" "$E2E_TMP/updater.err" || fail "the update window told: $(cat "$E2E_TMP/updater.err")"
    echo "told: ${want#vx7-firmware-update: }"
    xdotool windowfocus --sync "$box" key Return
    wait_gone_box() { ! xdotool search --onlyvisible --name "^$title\$" | grep -qvx "$win"; }
    until_true 10 wait_gone_box || fail "OK did not close the notice"
    # The mouse's version stands in the current-version label, as the window draws "1.09".
    QT_QPA_PLATFORM=offscreen "$build/tests/updater_window/vx7-updater-snapshot" ready current 1.09 \
        "$E2E_TMP/want.png"
    shows_version() {
        shot "$win" "$E2E_TMP/window.png"
        convert "$E2E_TMP/window.png" -crop 35x10+372+80 +repage "$E2E_TMP/seen.png"
        [ "$(compare -metric AE "$E2E_TMP/seen.png" "$E2E_TMP/want.png" null: 2>&1 || true)" = 0 ]
    }
    xdotool mousemove 1 1
    until_true 10 shows_version || fail "the window does not show the mouse's version 1.09"
    echo "shows the mouse's version 1.09"
    # Cancel, the one button left, ends the program.
    click "$win" 376 224
    until_true 20 bash -c "! kill -0 $pid 2>/dev/null" || fail "Cancel did not end the update program"
    echo "Cancel ends it"
)

echo "== remove and purge"
# What the package holds as files and links (folders such as /lib may be the system's links).
files=$(dpkg-deb -c "$deb" | grep -E '^[-l]' | sed -E 's/^([^ ]+ +){5}\.//; s/ -> .*//' | sort -r)
dpkg -r vx7-suite >/dev/null
left_of() {
    while read -r path; do
        [ -n "$path" ] || continue
        if [ -L "$path" ] || [ -f "$path" ]; then echo "$path"; fi
    done <<<"$files"
}
left=$(left_of | grep -v '^/etc/vx7/' || true)
[ -d /opt/vx7 ] && left+=$'\n/opt/vx7'
if [ -n "$(echo "$left" | tr -d '[:space:]')" ]; then
    echo "left behind after removal:" >&2
    echo "$left" >&2
    exit 1
fi
purge
left=$(left_of)
[ -d /etc/vx7 ] && left+=$'\n/etc/vx7'
if [ -n "$(echo "$left" | tr -d '[:space:]')" ]; then
    echo "left behind after purge:" >&2
    echo "$left" >&2
    exit 1
fi
echo "package checked: built, installed, run, upgraded with the edits kept, removed without a trace"
