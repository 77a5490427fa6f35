#!/usr/bin/env bash
# End-to-end run of the built program on a private Xvfb display, driven with
# real mouse and keyboard input:
#   1. without SETTINGS.INI and with nothing queued, "LAME `em!!" answers in
#      an error box (the missing encoder location, or, where lame is on the
#      PATH, the empty queue), and the program still closes cleanly afterwards;
#   2. with SETTINGS.INI naming /usr/bin/lame, a WAV added through the file
#      dialog is encoded by the real encoder into an MP3 beside it;
#   3. closing the window during a long real encode and answering Yes ends
#      the program within seconds, leaves no encoder running, keeps the WAV
#      and leaves no unfinished MP3;
#   4. with "Show LAME Window" on as well, the encoder's output window shows
#      lame's progress display as a terminal does: no escape characters and
#      one progress line, under the file's header, with 100% in its title;
#   5. a real click on "Stop" during a long real encode ends it: one box, no
#      encoder left, the WAV kept and still queued, no unfinished MP3, the
#      start button's caption and the window title back (twice in a row);
#   6. SIGTERM during a long encode ends the program the same way (exit 130, as the terminal run);
#   7. so does the loss of the display (the X server killed), last.
# Usage: run_e2e.sh <vellomar executable> <work folder>
# Screenshots of the phases are left in the work folder.
set -uo pipefail

if (($# != 2)); then
    echo "usage: $0 <vellomar executable> <work folder>" >&2
    exit 2
fi
EXE=$(realpath "$1")
WORK=$(realpath -m "$2")

# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"

[[ -x "$EXE" ]] || fail "no executable at $EXE"
need_tools Xvfb xdotool xclip import convert sox /usr/bin/lame
# The scratch folder of the last run stays for a look after a failure.
E2E_TMP="$WORK/scratch"
rm -rf "$E2E_TMP"
mkdir -p "$E2E_TMP" || fail "cannot create $E2E_TMP"
trap cleanup EXIT
trap 'exit 130' INT TERM

start_xvfb
echo "Xvfb on display $DISPLAY"

# Starts the program from a copy in `dir`, waits for its window and gives it
# the focus. Sets APP_PID, APP_LOG, MAIN_WID.
open_program() {
    start_app "$EXE" "$1"
    wait_main_window
}

# Makes the program folder of phase `name` with a SETTINGS.INI of the given
# lines, and a folder with a space in its name for the WAVs. Sets PHASE_DIR
# and PHASE_MUSIC.
prepare_phase() {
    PHASE_DIR="$E2E_TMP/$1" PHASE_MUSIC="$E2E_TMP/$1 music"
    shift
    mkdir -p "$PHASE_DIR" "$PHASE_MUSIC" || fail "cannot create the folders of $PHASE_DIR"
    printf '%s\n' "$@" >"$PHASE_DIR/SETTINGS.INI"
}

# A stereo tone, half a second unless `seconds` is given.
write_wav() {
    sox -n -r 44100 -c 2 -b 16 "$1" synth "${2:-0.5}" sine 440 || fail "sox could not write $1"
}

# Queues `wav` through "Add WAV file(s)" and the file dialog.
add_wav() {
    step "press \"Add WAV file(s)\" and pick the WAV in the file dialog"
    add_through_file_dialog "$1"
}

phase1() {
    echo "== Phase 1: no SETTINGS.INI, nothing queued: the start button reports an error"
    local dir="$E2E_TMP/phase1"
    open_program "$dir"
    [[ ! -e "$dir/SETTINGS.INI" ]] || fail "a SETTINGS.INI appeared in $dir before any save"

    window_geometry "$MAIN_WID"
    step "main window $MAIN_WID at $WIN_X,$WIN_Y size ${WIN_W}x$WIN_H"
    ((WIN_W == 600 && WIN_H == 600)) || fail "main window is ${WIN_W}x$WIN_H, expected 600x600"
    local cx=$(((SCREEN_W - WIN_W) / 2)) cy=$(((SCREEN_H - WIN_H) / 2))
    ((WIN_X >= cx - 2 && WIN_X <= cx + 2 && WIN_Y >= cy - 2 && WIN_Y <= cy + 2)) ||
        fail "main window at $WIN_X,$WIN_Y is not centred (expected about $cx,$cy)"

    step "press \"LAME \`em!!\""
    click_control "$MAIN_WID" 4 500 181 41
    # Both error boxes of the start button look alike; the location is checked
    # first, and filled from the PATH where lame is there (the unit tests read
    # the texts).
    expect_box error 10 "$WORK/phase1-location-error.png" "the start button's error box"
    step "error box shown: $WORK/phase1-location-error.png"
    dismiss_box
    app_alive "$APP_PID" || fail "the program ended after the error box"
    window_shown "$APP_PID" "$MAIN_WID" || fail "the main window disappeared after the error box"

    step "close the program"
    close_program
    [[ ! -e "$dir/SETTINGS.INI" ]] || fail "closing the program wrote a SETTINGS.INI (nothing is saved on exit)"
}

phase2() {
    echo "== Phase 2: SETTINGS.INI names /usr/bin/lame, a WAV from the file dialog is encoded"
    prepare_phase phase2 '[Primary Settings]' 'Location of LAME.EXE=/usr/bin/lame'
    local dir=$PHASE_DIR music=$PHASE_MUSIC
    local wav="$music/Band - Song.wav" mp3="$music/Band - Song.mp3"
    write_wav "$wav"

    open_program "$dir"

    add_wav "$wav"

    step "press \"LAME \`em!!\""
    [[ ! -e "$mp3" ]] || fail "$mp3 exists before the run"
    click_control "$MAIN_WID" 4 500 181 41
    # The finishing box only comes once the queue is empty, so it proves the
    # added file went through the queue (the MP3 list cannot be read via X).
    # An error box here means the location was not loaded or nothing was queued.
    expect_box information 30 "$WORK/phase2-finished.png" "the \"Finished encoding...\" box"
    step "finishing box shown: $WORK/phase2-finished.png"

    [[ -s "$mp3" ]] || fail "no MP3 (or an empty one) at $mp3 after the run"
    local tag
    tag=$(tail -c 128 "$mp3" | head -c 63 | tr -d '\0')
    [[ "$tag" == "TAGSongBand" ]] ||
        fail "the MP3's ID3v1 tag should hold title Song and artist Band from the file name, found '$tag'"
    [[ -s "$wav" ]] || fail "the WAV file was removed although deleting is off"

    dismiss_box
    step "close the program"
    close_program
}

# Pids of the children of `parent` whose command name is `name`, from /proc
# (procps may not be installed).
children_named() {
    local parent=$1 name=$2 stat line comm ppid
    for stat in /proc/[0-9]*/stat; do
        line=$(cat "$stat" 2>/dev/null) || continue
        comm=${line#*(}
        comm=${comm%)*}
        read -r _ ppid _ <<<"${line##*) }"
        [[ "$comm" == "$name" && "$ppid" == "$parent" ]] && echo "${stat//[^0-9]/}"
    done
    return 0
}

phase3() {
    echo "== Phase 3: closing the window during a long encode, answering Yes"
    command -v python3 >/dev/null 2>&1 || fail "python3 is needed to send the close request"
    prepare_phase phase3 '[Primary Settings]' 'Location of LAME.EXE=/usr/bin/lame' \
        '[Secondary Settings]' 'Delete WAV File=1'
    local dir=$PHASE_DIR music=$PHASE_MUSIC
    local wav="$music/Long - Recording.wav" mp3="$music/Long - Recording.mp3"
    # Eight minutes of tone: a real encode of several seconds.
    write_wav "$wav" 480
    local size
    size=$(stat -c %s "$wav")

    open_program "$dir"
    add_wav "$wav"

    step "press \"LAME \`em!!\" and wait for lame to run"
    click_control "$MAIN_WID" 4 500 181 41
    local lame_pid=""
    poll 10 lame_running || fail "no lame process started within 10 s"
    lame_pid=$(children_named "$APP_PID" lame | head -n 1)
    step "lame runs as $lame_pid; close the window"
    python3 "$E2E_DIR/wm_delete.py" "$MAIN_WID" || fail "could not send WM_DELETE_WINDOW to $MAIN_WID"
    BOX_WID=$(wait_window "$APP_PID" "$BOX_TITLE" 10 "the stop question") || exit 1
    screenshot_root "$WORK/phase3-stop-question.png"
    kill -0 "$lame_pid" 2>/dev/null || fail "lame ended before the question was answered; make the WAV longer"
    step "answer Yes"
    focus_window "$BOX_WID"
    xdotool key y
    wait_exit "$APP_PID" 10 0

    ! kill -0 "$lame_pid" 2>/dev/null || fail "lame ($lame_pid) outlived the program"
    [[ -z "$(children_named "$APP_PID" lame)" ]] || fail "a lame process is left"
    [[ -f "$wav" && $(stat -c %s "$wav") == "$size" ]] || fail "the WAV was not kept whole"
    [[ ! -e "$mp3" ]] || fail "the unfinished MP3 was left at $mp3"
    rm -f "$wav"
}

# The text of the encoder's output window, through the clipboard: X cannot
# read a widget's text, but the window lets its text be selected and copied.
output_window_text() {
    local wid=$1 attempts=5 tries text=""
    # Keys sent before the window has taken the focus are lost: try again.
    while ((attempts-- > 0)); do
        focus_window "$wid"
        sleep 0.2
        xdotool key --delay 50 ctrl+a ctrl+c
        tries=10
        while ((tries-- > 0)); do
            text=$(xclip -o -selection clipboard 2>/dev/null) && [[ -n "$text" ]] && break 2
            sleep 0.1
        done
    done
    printf '%s' "$text"
}

phase4() {
    echo "== Phase 4: \"Show LAME Window\" on, the encoder's output reads as a terminal shows it"
    prepare_phase phase4 '[Primary Settings]' 'Location of LAME.EXE=/usr/bin/lame' 'Show LAME Window=1'
    local dir=$PHASE_DIR music=$PHASE_MUSIC
    # Long enough for lame to redraw its progress table several times.
    local wav="$music/Long Tone.wav" mp3="$music/Long Tone.mp3"
    write_wav "$wav" 30

    open_program "$dir"
    add_wav "$wav"

    step "press \"LAME \`em!!\""
    click_control "$MAIN_WID" 4 500 181 41
    expect_box information 60 "$WORK/phase4-finished.png" "the \"Finished encoding...\" box"
    [[ -s "$mp3" ]] || fail "no MP3 (or an empty one) at $mp3 after the run"
    dismiss_box

    local out title text
    out=$(wait_window "$APP_PID" '^LAME - file 1 of 1 ' 5 "the encoder's output window") || exit 1
    title=$(xdotool getwindowname "$out")
    step "output window title: $title"
    [[ "$title" == "LAME - file 1 of 1 (Long Tone.wav) - 100%" ]] ||
        fail "the output window's title should name the file and lame's 100%, found '$title'"
    screenshot_root "$WORK/phase4-output.png"
    text=$(output_window_text "$out")
    printf '%s\n' "$text" >"$E2E_TMP/phase4-output.txt"
    step "output window text: $E2E_TMP/phase4-output.txt"
    [[ "$(head -n 1 <<<"$text")" == "==== File 1 of 1: $wav" ]] ||
        fail "the output should start with the file's header line; see $E2E_TMP/phase4-output.txt"
    grep -q 'Writing LAME Tag...done' <<<"$text" ||
        fail "lame's closing lines are missing from the output window; see $E2E_TMP/phase4-output.txt"
    ! grep -q $'\x1b' <<<"$text" ||
        fail "the output window shows raw escape characters; see $E2E_TMP/phase4-output.txt"
    local progress
    progress=$(grep -cE '^ *[0-9]+/[0-9]* +\( *[0-9]+%\)\|' <<<"$text")
    ((progress >= 1 && progress <= 3)) ||
        fail "expected lame's progress line once (a handful at most), found $progress; see $E2E_TMP/phase4-output.txt"

    step "close the program"
    focus_window "$MAIN_WID"
    close_program
}

# Starts a long real encode of a fresh WAV in phase `name`. Sets PHASE_DIR,
# LONG_WAV, LONG_MP3, LONG_SIZE and LAME_PID.
start_long_encode() {
    prepare_phase "$1" '[Primary Settings]' 'Location of LAME.EXE=/usr/bin/lame' \
        '[Secondary Settings]' 'Delete WAV File=1'
    LONG_WAV="$PHASE_MUSIC/Long - Recording.wav" LONG_MP3="$PHASE_MUSIC/Long - Recording.mp3"
    # Fifteen minutes: lame takes some seconds even on a fast machine.
    write_wav "$LONG_WAV" 900
    LONG_SIZE=$(stat -c %s "$LONG_WAV")
    open_program "$PHASE_DIR"
    add_wav "$LONG_WAV"
    run_long_encode
}

# The program's lame child, found at once (lame is quick: no scan of /proc).
lame_child() {
    local pid
    for pid in $(cat /proc/"$APP_PID"/task/*/children 2>/dev/null); do
        [[ "$(cat /proc/"$pid"/comm 2>/dev/null)" == lame ]] && echo "$pid"
    done
    return 0
}

# True once the program has a lame child. A function, so that each try of
# `poll` looks again (a "$(...)" in poll's arguments is read only once).
lame_running() {
    [[ -n "$(lame_child)" ]]
}

# Presses the start button and waits until lame writes the MP3. Sets LAME_PID.
run_long_encode() {
    step "press \"LAME \`em!!\" and wait for lame to write"
    click_control "$MAIN_WID" 4 500 181 41
    # Off the button: a move with --sync to where the pointer already is
    # waits for a motion that never comes.
    xdotool mousemove $((WIN_X + WIN_W + 60)) $((WIN_Y + 20))
    if ! poll 10 lame_running; then
        # Idle still: the program never saw the click. Said in the log with a
        # picture, and clicked once more; a run that began without its
        # encoder fails.
        local title
        title=$(xdotool getwindowname "$MAIN_WID")
        import -window root "$WORK/$(basename "$PHASE_DIR")-click-not-taken.png" 2>/dev/null || true
        [[ "$title" != *" of "* ]] || fail "the run began but no lame process started within 10 s ('$title')"
        step "the click was not taken (title '$title'); click again"
        click_control "$MAIN_WID" 4 500 181 41
        xdotool mousemove $((WIN_X + WIN_W + 60)) $((WIN_Y + 20))
        poll 10 lame_running || fail "no lame process started within 10 s"
    fi
    LAME_PID=$(lame_child)
    poll 10 temporary_written "$LONG_MP3" || fail "lame wrote nothing for $LONG_MP3 within 10 s"
}

# The encoder has written into the hidden temporary it writes until the MP3 is proven.
temporary_written() {
    local name
    name=$(basename "$1")
    compgen -G "$(dirname "$1")/.$name.vellomar-*.part" >/dev/null &&
        [[ -n "$(find "$(dirname "$1")" -maxdepth 1 -name ".$name.vellomar-*.part" -size +0c)" ]]
}

# After a stop of any kind: no encoder, the WAV whole, no unfinished MP3.
expect_stopped_cleanly() {
    ! kill -0 "$LAME_PID" 2>/dev/null || fail "lame ($LAME_PID) outlived the stop"
    [[ -z "$(children_named "$APP_PID" lame)" ]] || fail "a lame process is left"
    [[ -f "$LONG_WAV" && $(stat -c %s "$LONG_WAV") == "$LONG_SIZE" ]] || fail "the WAV was not kept whole"
    [[ ! -e "$LONG_MP3" ]] || fail "the unfinished MP3 was left at $LONG_MP3"
    ! compgen -G "$(dirname "$LONG_MP3")/.$(basename "$LONG_MP3").vellomar-*.part" >/dev/null ||
        fail "the encoder's temporary was left beside $LONG_MP3"
}

# The start button's caption area as shown now, the pointer away from it.
button_caption_image() {
    window_geometry "$MAIN_WID"
    xdotool mousemove $((WIN_X + WIN_W + 50)) $((WIN_Y + 10))
    sleep 0.3
    import -window root -crop "165x25+$((WIN_X + PAGE_DX + 12))+$((WIN_Y + PAGE_DY + 508))" "$1" 2>/dev/null ||
        fail "could not capture the start button"
}

same_image() {
    [[ "$(compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1)" == 0 ]]
}

phase5() {
    echo "== Phase 5: a real click on \"Stop\" during a long encode"
    start_long_encode phase5
    local idle_title round title
    title=$(xdotool getwindowname "$MAIN_WID")
    [[ "$title" =~ ^"Vellomar - 0 of 1"( - [0-9]+%.*)?$ ]] || fail "the title during the run should read 'Vellomar - 0 of 1' (and the share done), found '$title'"
    button_caption_image "$WORK/phase5-stop-caption.png"
    for round in 1 2; do
        step "click \"Stop\" (round $round)"
        click_control "$MAIN_WID" 4 500 181 41
        expect_box information 10 "$WORK/phase5-stopped-$round.png" "the box after the stop"
        expect_stopped_cleanly
        dismiss_box
        focus_window "$MAIN_WID"
        idle_title=$(xdotool getwindowname "$MAIN_WID")
        [[ "$idle_title" == Vellomar\ *\ by\ * ]] || fail "the title did not come back after the stop: '$idle_title'"
        button_caption_image "$WORK/phase5-idle-caption-$round.png"
        ! same_image "$WORK/phase5-stop-caption.png" "$WORK/phase5-idle-caption-$round.png" ||
            fail "the start button still reads \"Stop\" after the stop"
        # The WAV is still queued and the button starts again.
        ((round == 2)) || run_long_encode
    done
    same_image "$WORK/phase5-idle-caption-1.png" "$WORK/phase5-idle-caption-2.png" ||
        fail "the start button's caption differs after the second stop"
    step "close the program"
    close_program
    rm -f "$LONG_WAV"
}

phase6() {
    echo "== Phase 6: SIGTERM during a long encode, as at a logout"
    start_long_encode phase6
    step "send SIGTERM to the program"
    kill -TERM "$APP_PID"
    wait_exit "$APP_PID" 10 130
    expect_stopped_cleanly
    rm -f "$LONG_WAV"
}

phase7() {
    echo "== Phase 7: the display goes away during a long encode"
    start_long_encode phase7
    step "kill the X server"
    kill -KILL "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
    poll 10 app_ended "$APP_PID" || fail "the program outlived its display by 10 s"
    expect_stopped_cleanly
    rm -f "$LONG_WAV"
}

phase1
phase2
phase3
phase4
phase5
phase6
phase7
echo "PASS: all end-to-end phases"
