# shellcheck shell=bash
# Shared helpers for driving the built program on a private Xvfb display with
# real X input (xdotool). Sourced by run_e2e.sh, screenshots.sh and the install
# tests; the caller sets E2E_TMP (a scratch folder) before driving the program.
# Sourcing it only defines; the checks without a display use just `fail`.

# shellcheck disable=SC2034 # variables set here are read by the sourcing scripts
E2E_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
SCREEN_W=1024
SCREEN_H=768

MAIN_TITLE='^Vellomar 1\.0\.2 by '
# Message boxes carry the bare application title.
BOX_TITLE='^Vellomar 1\.0\.2$'

# The tab widget fills the window and a page starts below the tab bar and the
# pane frame. That offset depends on the style and the font found (27 px down,
# 2 px in with Fusion and DejaVu Sans), so it is not measured per run: a click
# aims at the centre a control would have with these offsets, which for the
# 41 px high buttons still hits with any offset from 7 to 47 px, far more than
# tab bars of 20 to 35 px can move it.
PAGE_DX=2
PAGE_DY=27

XVFB_PID=""
APP_PIDS=()

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

step() {
    echo "-- $*"
}

need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || fail "required tool '$tool' is not installed"
    done
}

cleanup() {
    local pid
    for pid in "${APP_PIDS[@]}"; do
        kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
    done
    if [[ -n "$XVFB_PID" ]] && kill -0 "$XVFB_PID" 2>/dev/null; then
        kill -TERM "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    fi
    return 0
}

# Runs "$@" every 0.1 s until it succeeds or `seconds` have passed.
poll() {
    local seconds=$1
    shift
    local tries=$((seconds * 10))
    while ((tries-- > 0)); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

# A private server on a free display number; -displayfd reports the number
# once the server accepts connections, so nothing races another test's X.
start_xvfb() {
    local fdfile="$E2E_TMP/xvfb.display"
    : >"$fdfile"
    Xvfb -displayfd 3 -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp 3>"$fdfile" \
        >"$E2E_TMP/xvfb.log" 2>&1 &
    XVFB_PID=$!
    poll 10 grep -q '^[0-9]' "$fdfile" ||
        fail "Xvfb did not start: $(tail -n 5 "$E2E_TMP/xvfb.log")"
    DISPLAY=":$(head -n 1 "$fdfile")"
    export DISPLAY
    # The real X11 platform plugin, whatever the caller's environment says.
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY
    export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

# Copies the executable into `dir` (its SETTINGS.INI is the one beside it) and
# starts it there. Sets APP_PID.
start_app() {
    local exe=$1 dir=$2
    mkdir -p "$dir"
    cp "$exe" "$dir/vellomar" || fail "cannot copy $exe to $dir"
    # The catalogues lie beside a built program; the copy finds them there too.
    if [[ -d "$(dirname "$exe")/locale" ]]; then
        cp -r "$(dirname "$exe")/locale" "$dir/" || fail "cannot copy the catalogues to $dir"
    fi
    (cd "$dir" && exec ./vellomar) >"$dir/vellomar.log" 2>&1 &
    APP_PID=$!
    APP_LOG="$dir/vellomar.log"
    APP_PIDS+=("$APP_PID")
}

app_alive() {
    kill -0 "$1" 2>/dev/null
}

app_ended() {
    ! app_alive "$1"
}

# Visible top-level windows of process `pid` whose title matches `regex`.
windows_of() {
    xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null
}

# Waits for a visible window of `pid` titled `regex`; prints its id.
wait_window() {
    local pid=$1 regex=$2 seconds=$3 what=$4
    local tries=$((seconds * 10)) ids
    while ((tries-- > 0)); do
        app_alive "$pid" || fail "the program ended while waiting for $what (log: $(tail -n 5 "$APP_LOG" 2>/dev/null))"
        ids=$(windows_of "$pid" "$regex")
        if [[ -n "$ids" ]]; then
            head -n 1 <<<"$ids"
            return 0
        fi
        sleep 0.1
    done
    fail "no $what appeared within ${seconds} s"
}

# Waits for a visible window of `pid` that is not among `known` (ids, one a
# line); prints its id.
wait_new_window() {
    local pid=$1 known=$2 seconds=$3 what=$4
    local tries=$((seconds * 10)) id
    while ((tries-- > 0)); do
        app_alive "$pid" || fail "the program ended while waiting for $what"
        for id in $(windows_of "$pid" '.'); do
            grep -qx "$id" <<<"$known" || {
                echo "$id"
                return 0
            }
        done
        sleep 0.1
    done
    fail "no $what appeared within ${seconds} s"
}

window_shown() {
    windows_of "$1" '.' | grep -qx "$2"
}

window_gone() {
    ! window_shown "$1" "$2"
}

wait_window_gone() {
    local pid=$1 wid=$2 seconds=$3 what=$4
    poll "$seconds" window_gone "$pid" "$wid" || fail "$what did not close within ${seconds} s"
}

# Sets WIN_X WIN_Y WIN_W WIN_H for window `wid`.
window_geometry() {
    local X Y WIDTH HEIGHT WINDOW SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    WIN_X=$X WIN_Y=$Y WIN_W=$WIDTH WIN_H=$HEIGHT
}

# Gives window `wid` the keyboard focus, as a window manager does when it
# maps or raises a window; Qt takes this as the window's activation.
focus_window() {
    xdotool windowfocus --sync "$1" 2>/dev/null || fail "cannot focus window $1"
}

# Clicks the centre of a control placed at left,top,width,height on a page
# of main window `wid`.
click_control() {
    local wid=$1 left=$2 top=$3 width=$4 height=$5
    window_geometry "$wid"
    local x=$((WIN_X + PAGE_DX + left + width / 2))
    local y=$((WIN_Y + PAGE_DY + top + height / 2))
    xdotool mousemove --sync "$x" "$y" click 1
}

# Waits for the main window of the program started as APP_PID and gives it
# the focus. Sets MAIN_WID.
wait_main_window() {
    MAIN_WID=$(wait_window "$APP_PID" "$MAIN_TITLE" 15 "main window") || exit 1
    focus_window "$MAIN_WID"
}

# Presses "Add WAV file(s)" and confirms `names` in the file dialog; several
# names go into the name field each in quotes.
add_through_file_dialog() {
    local names=$1 known dialog
    known=$(windows_of "$APP_PID" '.')
    click_control "$MAIN_WID" 4 456 181 41
    dialog=$(wait_new_window "$APP_PID" "$known" 10 "file dialog") || exit 1
    focus_window "$dialog"
    # The file name field has the focus when the dialog opens.
    xdotool type --delay 20 "$names"
    xdotool key Return
    # The first Return may only close the name completer's list. A dialog
    # that took it may still need seconds to close on a busy machine, and a
    # second Return then lands in the main window (pressing whatever button
    # has the focus there), so the second one goes only to a dialog that
    # stayed up well past that.
    if ! poll 10 window_gone "$APP_PID" "$dialog"; then
        xdotool windowfocus --sync "$dialog" 2>/dev/null && xdotool key Return
    fi
    wait_window_gone "$APP_PID" "$dialog" 15 "the file dialog"
}

# Waits for a message box of APP_PID, checks its kind (error, information) by
# its icon and screenshots the screen with the box on it into `shot`. Sets
# BOX_WID.
expect_box() {
    local kind=$1 seconds=$2 shot=$3 what=$4
    BOX_WID=$(wait_window "$APP_PID" "$BOX_TITLE" "$seconds" "$what") || exit 1
    # The box is mapped before Qt has painted it; give it a moment to draw.
    local found tries=20
    while ((tries-- > 0)); do
        screenshot_window "$BOX_WID" "$E2E_TMP/box.png"
        found=$(box_kind "$E2E_TMP/box.png")
        [[ "$found" == "$kind" ]] && break
        sleep 0.1
    done
    screenshot_root "$shot"
    [[ "$found" == "$kind" ]] || fail "expected $what ($kind box) but the box shows an $found icon; see $shot"
}

# Presses the default button of the box BOX_WID and waits for it to close.
dismiss_box() {
    focus_window "$BOX_WID"
    xdotool key Return
    wait_window_gone "$APP_PID" "$BOX_WID" 5 "the message box"
}

# Asks the window to close the way a window manager's close button does
# (WM_DELETE_WINDOW), so the program runs its own close handling. Without
# python3 it falls back to SIGTERM.
request_close() {
    local wid=$1 pid=$2
    if command -v python3 >/dev/null 2>&1; then
        python3 "$E2E_DIR/wm_delete.py" "$wid" || fail "could not send WM_DELETE_WINDOW to $wid"
        CLOSE_EXPECTED_STATUS=0
    else
        kill -TERM "$pid"
        CLOSE_EXPECTED_STATUS=143
    fi
}

# Waits up to `seconds` for `pid` to end and checks its exit status.
wait_exit() {
    local pid=$1 seconds=$2 expected=$3
    poll "$seconds" app_ended "$pid" || fail "the program did not end within ${seconds} s of the close request"
    local status=0
    wait "$pid" || status=$?
    ((status == expected)) || fail "the program ended with status $status, expected $expected"
}

# Closes the main window as a user does and checks the program ends cleanly.
close_program() {
    request_close "$MAIN_WID" "$APP_PID"
    wait_exit "$APP_PID" 10 "$CLOSE_EXPECTED_STATUS"
}

# Counts pixels of the image that are clearly red, clearly blue.
count_pixels() {
    local image=$1 condition=$2
    convert "$image" -alpha off -fx "($condition) ? 1 : 0" -format '%[fx:round(mean*w*h)]' info:
}

# Tells the two message box kinds apart by their icon: Qt's critical icon is
# red, its information icon blue. The box text cannot be read through X.
box_kind() {
    local image=$1 red blue
    red=$(count_pixels "$image" 'r > 0.7 && g < 0.3 && b < 0.3')
    blue=$(count_pixels "$image" 'b > 0.6 && r < 0.35 && b - g > 0.2')
    if ((red > 30)); then
        echo error
    elif ((blue > 30)); then
        echo information
    else
        echo unknown
    fi
}

screenshot_root() {
    import -display "$DISPLAY" -window root "$1" 2>/dev/null || fail "cannot take a screenshot into $1"
}

screenshot_window() {
    import -display "$DISPLAY" -window "$1" "$2" 2>/dev/null || fail "cannot take a screenshot of window $1 into $2"
}
