#!/usr/bin/env bash
# Regenerates the README screenshots (docs/screenshots/main.png, settings.png,
# about.png, and run.png: a run with the encoder's output window beside the
# main window) from the built program on a private Xvfb display. With a
# language ("de"), the program runs in it and the files are main-de.png and
# so on.
# Usage: screenshots.sh <vellomar executable> [output folder [language]]
set -uo pipefail

if (($# < 1 || $# > 3)); then
    echo "usage: $0 <vellomar executable> [output folder [language]]" >&2
    exit 2
fi
EXE=$(realpath "$1")
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
OUT=$(realpath -m "${2:-$ROOT/docs/screenshots}")
language=${3:-}
suffix=""
unset LANGUAGE LC_ALL LC_MESSAGES
if [[ -n "$language" ]]; then
    suffix="-$language"
    export LANG="${language}_${language^^}.UTF-8"
fi

# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
# "Vellomar 1.0.2 by ...", in any language.
MAIN_TITLE='^Vellomar [0-9.]+ '

[[ -x "$EXE" ]] || fail "no executable at $EXE"
need_tools Xvfb xdotool import convert sox /usr/bin/lame
# Wide enough for the output window to open beside the main window.
SCREEN_W=1920
SCREEN_H=1080
mkdir -p "$OUT" || fail "cannot create $OUT"
E2E_TMP=$(mktemp -d /tmp/vellomar-shots.XXXXXX) || fail "cannot create a scratch folder"
trap 'cleanup; rm -rf "$E2E_TMP"' EXIT
trap 'exit 130' INT TERM

start_xvfb

# A realistic state: the encoder found, a folder of WAVs, two of them queued.
music="$E2E_TMP/Music"
mkdir -p "$music"
for name in "Band - Song" "Band - Another Song" "Other Band - Intro"; do
    sox -n -r 44100 -c 2 -b 16 "$music/$name.wav" synth 0.2 sine 440 || fail "sox failed"
done
app="$E2E_TMP/app"
mkdir -p "$app"
cat >"$app/SETTINGS.INI" <<EOF
[Primary Settings]
Location of LAME.EXE=/usr/bin/lame
Input Directory of WAVs=$music
EOF

start_app "$EXE" "$app"
wait_main_window
add_through_file_dialog '"Band - Song.wav" "Other Band - Intro.wav"'
focus_window "$MAIN_WID"

# Moves the pointer off the controls so no hover highlight shows.
window_geometry "$MAIN_WID"
xdotool mousemove --sync $((WIN_X + WIN_W + 50)) $((WIN_Y + 10))

# The focus sits on the button just pressed, inside the page control, so
# ctrl+shift+Tab steps through the pages. Backwards, because on the Settings
# page the focus lands in a drop-down list, which takes the key for itself.
for page in main about settings; do
    sleep 0.3 # let the page paint before it is captured
    screenshot_window "$MAIN_WID" "$OUT/$page$suffix.png"
    echo "wrote $OUT/$page$suffix.png"
    xdotool key ctrl+shift+Tab
done

close_program

# A run: the first file done, the second (fifteen minutes long) being encoded,
# its output beside the main window.
sox -n -r 44100 -c 2 -b 16 "$music/Band - Long Song.wav" synth 900 sine 440 || fail "sox failed"
run="$E2E_TMP/run"
mkdir -p "$run"
cat >"$run/SETTINGS.INI" <<EOF
[Primary Settings]
Location of LAME.EXE=/usr/bin/lame
Input Directory of WAVs=$music
Show LAME Window=1
EOF
start_app "$EXE" "$run"
wait_main_window
add_through_file_dialog '"Band - Another Song.wav" "Band - Long Song.wav" "Other Band - Intro.wav"'
focus_window "$MAIN_WID"
click_control "$MAIN_WID" 4 500 181 41
# "LAME - file 2 of 3 (...)", in any language.
out=$(wait_window "$APP_PID" '^LAME - [^ ]+ 2 [^ ]+ 3 ' 30 "the output window of the second file") || exit 1
window_geometry "$MAIN_WID"
xdotool mousemove $((WIN_X + 300)) $((WIN_Y + 150))
main_right=$((WIN_X + WIN_W))
window_geometry "$out"
((WIN_X >= main_right)) || fail "the output window opened over the main window (at x $WIN_X)"
sleep 1 # a few of lame's progress lines
# The two windows side by side as they stand, on a plain background.
screenshot_window "$MAIN_WID" "$E2E_TMP/run-main.png"
screenshot_window "$out" "$E2E_TMP/run-output.png"
convert "$E2E_TMP/run-main.png" "$E2E_TMP/run-output.png" -background '#e8e8e8' -gravity North +append \
    "$OUT/run$suffix.png" || fail "cannot write $OUT/run$suffix.png"
echo "wrote $OUT/run$suffix.png"

click_control "$MAIN_WID" 4 500 181 41 # Stop
expect_box information 10 "$E2E_TMP/stopped.png" "the box after the stop"
dismiss_box
close_program
