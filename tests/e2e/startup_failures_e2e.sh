#!/usr/bin/env bash
# Start-up failures are told, never silent: a runtime folder where the single-instance lock
# cannot be made (read-only), or where the socket cannot be made (its path a folder, or too
# long), or where another user's program holds the lock or listens on the socket, gives one
# sentence on stderr and a message box, and the program still starts (a full one still takes the lock, which needs no room); a skin sheet that cannot be read gives "UI load failed!" naming the file
# and why, and the program ends with a failure. Every program runs under `timeout`, and every
# box is answered with Return, so nothing here can wait for ever.
source "$(dirname "$0")/lib.sh"
e2e_setup

CONFIG_TITLE="VX7 Configuration Software"
UPDATER_TITLE="VX7 Firmware Update Tool"

# The id of a shown window of that title whose size is (or, with "not", is not) WxH.
window_sized() {
    local name=$1 size=$2 want=${3:-is} id w h
    for id in $(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        w=$WIDTH h=$HEIGHT
        if [ "$want" = is ] && [ "${w}x$h" = "$size" ]; then echo "$id"; return 0; fi
        if [ "$want" = not ] && [ "${w}x$h" != "$size" ]; then echo "$id"; return 0; fi
    done
    return 1
}
wait_sized() {
    local i id
    for i in $(seq 200); do
        id=$(window_sized "$@") && { echo "$id"; return 0; }
        sleep 0.1
    done
    fail "no window '$1' $3 $2 after 20s"
}
# answer_box TITLE WINDOW_SIZE: the message box (not the program's window) gets Return.
answer_box() {
    local box
    box=$(wait_sized "$1" "$2" not)
    xdotool mousemove --window "$box" 5 5 sleep 0.1 key Return
    until_true 10 bash -c "! xdotool search --onlyvisible --name '^$1\$' | grep -qx '$box'" \
        || fail "the message box of $1 did not close"
}
# finished PID: waits for the process; its status in STATUS.
finished() {
    until_true 20 bash -c "! kill -0 $1" || fail "process $1 still running"
    STATUS=0
    wait "$1" || STATUS=$?
}

CONFIG_SIZE="1068x647"
UPDATER_SIZE="462x279"

# ---------------------------------------------------------------------------------------------
# The lock. A read-only or full folder needs a mount of its own as root (permissions do not stop
# root); a user gets a read-only folder from its mode.
can_mount() { [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null; }

# run_in_runtime KIND PROGRAM: PROGRAM with XDG_RUNTIME_DIR on a folder of that KIND. Run it in
# the background: it becomes `timeout`, which passes a TERM on to the program.
run_in_runtime() {
    local kind=$1; shift
    local dir="$E2E_TMP/runtime-$kind-$RANDOM"
    mkdir -p "$dir"; chmod 700 "$dir"
    if can_mount; then
        case $kind in
            read-only) XDG_RUNTIME_DIR=$dir exec timeout 120 unshare -m sh -c \
                'mount --bind "$XDG_RUNTIME_DIR" "$XDG_RUNTIME_DIR" &&
                 mount -o remount,bind,ro "$XDG_RUNTIME_DIR" && exec "$@"' sh "$@" ;;
            full) XDG_RUNTIME_DIR=$dir exec timeout 120 unshare -m sh -c \
                'mount -t tmpfs -o size=16k,mode=700 tmpfs "$XDG_RUNTIME_DIR" &&
                 { dd if=/dev/zero of="$XDG_RUNTIME_DIR/fill" bs=4k 2>/dev/null || true; } &&
                 exec "$@"' sh "$@" ;;
        esac
    else
        chmod 500 "$dir"
        XDG_RUNTIME_DIR=$dir exec timeout 120 "$@"
    fi
}

kinds=(read-only)
can_mount && kinds+=(full)
[ "$(id -u)" = 0 ] && ! can_mount && { echo "skipped: root without mount namespaces"; exit 0; }
declare -A reason=([read-only]="read-only file system" [full]="no space left on device")
can_mount || reason[read-only]="permission denied"

for kind in "${kinds[@]}"; do
    for program in vx7-config vx7-firmware-update; do
        note "lock in a $kind runtime folder: $program starts (and tells when it cannot lock)"
        if [ "$program" = vx7-config ]; then
            title=$CONFIG_TITLE size=$CONFIG_SIZE path="$PROGRAMS/vx7-config"
        else
            title=$UPDATER_TITLE size=$UPDATER_SIZE path="$PROGRAMS/$UPDATER_TITLE/vx7-firmware-update"
        fi
        err="$E2E_TMP/$program-$kind.err"
        run_in_runtime "$kind" "$path" 2>"$err" &
        pid=$!; E2E_PIDS+=($pid)
        if [ "$kind" = full ]; then
            # The lock is the kernel's on an empty file: a full folder still has room for it.
            wait_sized "$title" "$size" is >/dev/null
            ! grep -q 'lock file' "$err" || { cat "$err" >&2; fail "$program could not lock"; }
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
            wait_gone "$title"
            continue
        fi
        answer_box "$title" "$size"
        wait_sized "$title" "$size" is >/dev/null
        kill -0 "$pid" 2>/dev/null || fail "$program ended after the lock message"
        grep -q "^$program: The lock file .* cannot be created (${reason[$kind]}), so the program starts without the check for a second copy\.\$" "$err" \
            || { cat "$err" >&2; fail "$program did not say why the lock failed"; }
        [ "$(grep -c 'lock file' "$err")" = 1 ] || fail "$program told more than once"
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        wait_gone "$title"
    done
done

# ---------------------------------------------------------------------------------------------
# What is not our running copy: told once, and the program starts (a second start too).
# windows_sized TITLE SIZE: how many shown windows of that title have that size.
windows_sized() {
    local id n=0
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        [ "${WIDTH}x$HEIGHT" = "$2" ] && n=$((n + 1))
    done
    echo "$n"
}
# start_told RUNTIME PROGRAM EXPECTED_WINDOWS PATTERN: PROGRAM with that runtime folder says
# PATTERN once on stderr, its box is answered, and then EXPECTED_WINDOWS of its windows show.
start_told() {
    local runtime=$1 program=$2 windows=$3 pattern=$4 title size path err pid
    if [ "$program" = vx7-config ]; then
        title=$CONFIG_TITLE size=$CONFIG_SIZE path="$PROGRAMS/vx7-config"
    else
        title=$UPDATER_TITLE size=$UPDATER_SIZE path="$PROGRAMS/$UPDATER_TITLE/vx7-firmware-update"
    fi
    err="$E2E_TMP/told-$RANDOM.err"
    XDG_RUNTIME_DIR=$runtime timeout 120 "$path" 2>"$err" &
    pid=$!; E2E_PIDS+=($pid); STARTED+=($pid)
    answer_box "$title" "$size"
    until_true 20 bash -c "[ \"\$(windows_sized '$title' '$size')\" = $windows ]" \
        || fail "$program: not $windows windows after the message"
    kill -0 "$pid" 2>/dev/null || fail "$program ended after the message"
    grep -q "^$program: $pattern, so the program starts without the check for a second copy\.\$" "$err" \
        || { cat "$err" >&2; fail "$program did not say: $pattern"; }
    [ "$(grep -c 'second copy' "$err")" = 1 ] || { cat "$err" >&2; fail "$program told more than once"; }
}
export -f windows_sized
# stop_all: ends what start_told and the planted listener started.
STARTED=()
stop_all() {
    local pid
    for pid in "${STARTED[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${STARTED[@]}"; do wait "$pid" 2>/dev/null || true; done
    STARTED=()
    wait_gone "$CONFIG_TITLE"; wait_gone "$UPDATER_TITLE"
}

for program in vx7-config vx7-firmware-update; do
    if [ "$program" = vx7-config ]; then name="QUORVEX VX7 GAMING MOUSE CONFIG"; else name=$UPDATER_TITLE; fi

    note "$program: the socket's path is a folder; a first and a second start both show"
    runtime="$E2E_TMP/run-folder-$RANDOM"
    mkdir -p "$runtime/$name.sock"; chmod 700 "$runtime"
    start_told "$runtime" "$program" 1 "The socket .* cannot be made (a folder is in its place)"
    start_told "$runtime" "$program" 2 "The socket .* cannot be made (a folder is in its place)"
    stop_all

    note "$program: the socket's path is too long for a socket address"
    runtime="$E2E_TMP/run-long"
    while [ ${#runtime} -lt 110 ]; do runtime="$runtime/a-rather-long-folder-name"; done
    mkdir -p "$runtime"; chmod 700 "$runtime"
    start_told "$runtime" "$program" 1 "The socket .* cannot be made (file name too long)"
    start_told "$runtime" "$program" 2 "The socket .* cannot be made (file name too long)"
    stop_all
done

# Another user's lock and listening socket in a shared runtime folder (mode 1777): as another
# user, the planted program listens and logs every connection. Needs root to be another user.
PLANTED='
import fcntl, os, socket, sys
lock, path, log, whose = sys.argv[1:5]
fd = os.open(lock, os.O_RDWR | os.O_CREAT, 0o600)
if whose == "theirs":
    os.fchown(fd, 65534, 65534)
fcntl.flock(fd, fcntl.LOCK_EX)
os.setgroups([]); os.setresgid(65534, 65534, 65534); os.setresuid(65534, 65534, 65534)
s = socket.socket(socket.AF_UNIX); s.bind(path); s.listen(8)
open(log, "w").close()
while True:
    c, _ = s.accept()
    data = c.recv(64)
    with open(log, "a") as f:
        f.write(repr(data) + "\n")
    c.close()
'
if [ "$(id -u)" = 0 ]; then
    for whose in theirs ours; do
        for program in vx7-config vx7-firmware-update; do
            if [ "$program" = vx7-config ]; then name="QUORVEX VX7 GAMING MOUSE CONFIG"; else name=$UPDATER_TITLE; fi
            note "$program: a lock ($whose file) and a socket of another user's program are planted"
            # Outside the script's private folder, which the other user cannot enter.
            shared=$(mktemp -d /tmp/vx7-shared.XXXXXX)
            trap 'e2e_cleanup; rm -rf "$shared"' EXIT
            chmod 1777 "$shared"
            log="$shared/planted.log"
            spawn python3 -c "$PLANTED" "$shared/$name.lock" "$shared/$name.sock" "$log" "$whose"
            STARTED+=($!)
            until_true 20 test -e "$log" || fail "the planted listener did not start"
            if [ "$whose" = theirs ]; then
                start_told "$shared" "$program" 1 "The lock file .* belongs to another user"
            else
                start_told "$shared" "$program" 1 "The lock file .* is held by a program of another user on .*"
            fi
            # The planted program answers connections in order: one made now is logged after
            # any that our start made.
            python3 -c 'import socket, sys; s = socket.socket(socket.AF_UNIX); s.connect(sys.argv[1]); s.sendall(b"probe\n")' \
                "$shared/$name.sock"
            until_true 20 grep -q probe "$log" || fail "the planted listener did not log the probe"
            [ "$(cat "$log")" = "b'probe\\n'" ] || { cat "$log" >&2; fail "$program reached the planted socket"; }
            stop_all
            rm -rf "$shared"
        done
    done
fi

note "a real second copy still hands over silently"
spawn timeout 120 "$PROGRAMS/vx7-config"
first=$!
wait_sized "$CONFIG_TITLE" "$CONFIG_SIZE" is >/dev/null
timeout 30 "$PROGRAMS/vx7-config" 2>"$E2E_TMP/second.err" || fail "the second copy failed"
! grep -q "lock" "$E2E_TMP/second.err" || { cat "$E2E_TMP/second.err" >&2; fail "the second copy spoke"; }
kill "$first"; wait "$first" 2>/dev/null || true
wait_gone "$CONFIG_TITLE"

note "a real second copy of the update program ends silently, and leaves one window"
spawn timeout 120 "$PROGRAMS/$UPDATER_TITLE/vx7-firmware-update"
first=$!
wait_sized "$UPDATER_TITLE" "$UPDATER_SIZE" is >/dev/null
timeout 30 "$PROGRAMS/$UPDATER_TITLE/vx7-firmware-update" 2>"$E2E_TMP/second.err" \
    || fail "the second copy of the update program failed"
[ ! -s "$E2E_TMP/second.err" ] || { cat "$E2E_TMP/second.err" >&2; fail "the second copy spoke"; }
[ "$(windows_sized "$UPDATER_TITLE" "$UPDATER_SIZE")" = 1 ] || fail "two update windows"
kill "$first"; wait "$first" 2>/dev/null || true
wait_gone "$UPDATER_TITLE"

# ---------------------------------------------------------------------------------------------
# The skin. A program folder of its own: a copy of vx7-config beside links to the real pictures,
# one of which is replaced by a broken file.
skin_case() {
    local what=$1 file=$2 expected=$3
    note "skin: $what $file"
    local folder="$E2E_TMP/skin-$RANDOM"
    mkdir -p "$folder"
    cp "$PROGRAMS/vx7-config" "$folder/"
    cp -rs "$(cd "$PROGRAMS/Resources" && pwd)" "$folder/Resources"
    local sheet="$folder/Resources/$file" original
    original=$(readlink -f "$sheet")
    rm -f "$sheet"
    case $what in
        cut-short) head -c $(($(stat -c %s "$original") / 2)) "$original" >"$sheet" ;;
        garbage) head -c 20000 /dev/urandom >"$sheet" ;;
        missing) ;;
    esac
    local err="$E2E_TMP/skin-$what.err" pid
    timeout 120 "$folder/vx7-config" 2>"$err" &
    pid=$!; E2E_PIDS+=($pid)
    answer_box "$CONFIG_TITLE" "$CONFIG_SIZE"
    finished "$pid"
    [ "$STATUS" != 0 ] || fail "vx7-config ended with status 0 after UI load failed!"
    [ "$STATUS" != 124 ] || fail "vx7-config did not end by itself"
    grep -qx "vx7-config: UI load failed!" "$err" || { cat "$err" >&2; fail "no UI load failed!"; }
    grep -qF "$folder/Resources/$file: $expected" "$err" \
        || { cat "$err" >&2; fail "the message does not say $file: $expected"; }
    wait_gone "$CONFIG_TITLE"
}
skin_case cut-short Buttons_Normal.bmp "cut short: "
skin_case garbage MSensor_Normal.png "cannot be decoded: "
skin_case missing Main_Normal.bmp "missing"

echo "ok"
