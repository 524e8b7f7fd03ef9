# Helpers of the vx7-config end-to-end scripts; source after lib.sh.
CONFIG_TITLE="VX7 Configuration Software"
RESOURCES="$PROGRAMS/Resources"

# Window-relative centres of the strip's buttons.
TAB_BUTTONS=(134 61); TAB_ADVANCED=(401 61); TAB_SUPPORT=(668 61); TAB_HELP=(935 61)
BTN_CLOSE=(1041 17)
# Page controls, in window pixels (the page area starts at 3, 90).
SUPPORT_UPDATE=(431 200); SUPPORT_DEFAULT=(956 269)

# start_config: runs vx7-config in the background; CONFIG_PID and CONFIG_WIN are set.
start_config() {
    spawn "${CONFIG_PROGRAM:-$PROGRAMS/vx7-config}"
    CONFIG_PID=$!
    CONFIG_WIN=$(wait_window "$CONFIG_TITLE")
}

# page_is SHEET: the page area of the main window shows that sheet (a few percent of its
# pixels may differ: captions and values drawn over it).
page_is() {
    local sheet="$RESOURCES/$1" size n
    size=$(identify -format "%wx%h" "$sheet")
    shot "$CONFIG_WIN" "$E2E_TMP/page.png"
    convert "$E2E_TMP/page.png" -crop "${size}+3+90" +repage "$E2E_TMP/page-crop.png"
    n=$(compare -metric AE -fuzz 6% "$E2E_TMP/page-crop.png" "$sheet" null: 2>&1 || true)
    n=${n%%.*}
    [ -n "$n" ] && [ "$n" -lt 25000 ]
}

# expect_page SHEET [SECONDS]: by the clock, since one look takes a while.
expect_page() {
    local until=$((SECONDS + ${2:-10}))
    while [ "$SECONDS" -le "$until" ]; do page_is "$1" && return 0; sleep 0.2; done
    fail "the page area does not show $1"
}

# other_window: a shown window of the program's title that is not the main window.
other_window() {
    local id
    for id in $(xdotool search --onlyvisible --name "^${CONFIG_TITLE}\$" 2>/dev/null); do
        [ "$id" != "$CONFIG_WIN" ] && { echo "$id"; return 0; }
    done
    return 1
}

wait_other_window() {
    local i id
    for i in $(seq $((${1:-10} * 10))); do
        id=$(other_window) && { echo "$id"; return 0; }
        sleep 0.1
    done
    fail "no popup or message box appeared"
}

running() { kill -0 "$1" 2>/dev/null; }
# wait_exit PID SECONDS: the process ended; its status in EXIT_STATUS.
wait_exit() {
    until_true "${2:-10}" bash -c "! kill -0 $1" || fail "process $1 still running"
    EXIT_STATUS=0
    wait "$1" || EXIT_STATUS=$?
}

# The settings block the emulator holds, and the one the profile library makes of a profile
# file, both as plain lowercase hex.
mouse_block() { sim_ctl dump-block | tr -d ' \n' | tr 'A-F' 'a-f'; }
file_block() { "$PROGRAMS/vx7ctl" profile block "$1" | tr -d ' \n' | tr 'A-F' 'a-f'; }
profile_file() { ls "$XDG_DATA_HOME"/Quorvex/VX7/Profiles/*.profile 2>/dev/null | head -1; }

# tray_icon_pos: "X Y" on the screen of the program's icon embedded in the tray host (a small
# window of the program inside the host's panel).
tray_icon_pos() {
    local pos
    pos=$(xwininfo -root -tree | sed -n 's/.*"vx7-config": ("vx7-config" "vx7-config")  [12][0-9]x[0-9][0-9]*+0+0  +\([0-9]*\)+\([0-9]*\).*/\1 \2/p' | head -1)
    [ -n "$pos" ] && echo "$pos"
}

# tray_menu_id: the program's open popup menu, a small top-level window of its own.
tray_menu_id() {
    local id
    id=$(xwininfo -root -tree | awk '/"vx7-config": \("vx7-config" "vx7-config"\)/ {
            split($5, g, /[x+]/); if (g[1] > 60 && g[2] > 30 && g[2] < 100) { print $1; exit } }')
    [ -n "$id" ] && echo "$id"
}

# top_windows: ids of the program's mapped top-level windows.
top_windows() {
    xwininfo -root -children | awk '/\("vx7-config" "vx7-config"\)/ {print $1}' | sort
}
# new_window BEFORE [SECONDS]: an id in top_windows that BEFORE (a list) did not hold.
new_window() {
    local before=$1 i id
    for i in $(seq $((${2:-5} * 10))); do
        id=$(comm -13 <(echo "$before") <(top_windows) | head -1)
        if [ -n "$id" ] && xwininfo -id "$id" | grep -q "IsViewable"; then echo "$id"; return 0; fi
        sleep 0.1
    done
    return 1
}
