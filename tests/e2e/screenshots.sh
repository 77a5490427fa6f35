#!/usr/bin/env bash
# Regenerates the README screenshots (docs/screenshots/main.png, settings.png,
# about.png) from the built program on a private Xvfb display.
# Usage: screenshots.sh <vellomar executable> [output folder]
set -uo pipefail

if (($# < 1 || $# > 2)); then
    echo "usage: $0 <vellomar executable> [output folder]" >&2
    exit 2
fi
EXE=$(realpath "$1")
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
OUT=$(realpath -m "${2:-$ROOT/docs/screenshots}")

# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"

[[ -x "$EXE" ]] || fail "no executable at $EXE"
need_tools Xvfb xdotool import convert sox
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
    screenshot_window "$MAIN_WID" "$OUT/$page.png"
    echo "wrote $OUT/$page.png"
    xdotool key ctrl+shift+Tab
done

close_program
