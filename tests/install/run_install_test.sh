#!/usr/bin/env bash
# The installed program as a user meets it:
#   1. `cmake --install` into a scratch DESTDIR gives a valid desktop entry and
#      a valid AppStream metainfo naming the README's screenshots;
#   2. the installed program, started on a private Xvfb display with a scratch
#      HOME and a WAV named on its command line, saves its settings under
#      $HOME/.config/vellomar, as its own folder cannot be written;
#   3. started again, it loads the encoder location from there and encodes
#      the WAV named on its command line, which proves the WAV was queued.
# The program runs as a user who really cannot write to its folder: that
# folder loses its write bits, and root (who may write anyway) runs the
# program as "nobody".
# Usage: run_install_test.sh <build folder> <source folder> <work folder>
# The work folder keeps the screenshots and, after a failure, the path of the
# scratch folder, which is then left for a look.
set -uo pipefail

if (($# != 3)); then
    echo "usage: $0 <build folder> <source folder> <work folder>" >&2
    exit 2
fi
BUILD=$(realpath "$1")
SOURCE=$(realpath "$2")
WORK=$(realpath -m "$3")

# shellcheck source=SCRIPTDIR/../e2e/lib.sh
source "$SOURCE/tests/e2e/lib.sh"

need_tools Xvfb xdotool import convert sox desktop-file-validate appstreamcli setpriv /usr/bin/lame
mkdir -p "$WORK" || fail "cannot create $WORK"
# Somewhere every user can reach, as the program may run as "nobody"; the
# build folder may lie in a private home.
E2E_TMP=$(mktemp -d /tmp/vellomar-install.XXXXXX) || fail "cannot create a scratch folder"
chmod 755 "$E2E_TMP"
echo "$E2E_TMP" >"$WORK/scratch-folder"
PASSED=0
finish() {
    cleanup
    if ((PASSED)); then
        chmod -R u+w "$E2E_TMP" 2>/dev/null
        rm -rf "$E2E_TMP"
    else
        echo "scratch folder kept: $E2E_TMP" >&2
    fi
}
trap finish EXIT
trap 'exit 130' INT TERM

APP_ID=org.example.Vellomar
ROOT="$E2E_TMP/root"
BIN="$ROOT/usr/bin"

step "install into $ROOT"
DESTDIR="$ROOT" cmake --install "$BUILD" --prefix /usr >"$E2E_TMP/install.log" 2>&1 ||
    fail "cmake --install failed: $(tail -n 5 "$E2E_TMP/install.log")"
desktop="$ROOT/usr/share/applications/$APP_ID.desktop"
metainfo="$ROOT/usr/share/metainfo/$APP_ID.metainfo.xml"
icon="$ROOT/usr/share/icons/hicolor/scalable/apps/$APP_ID.svg"
for file in "$BIN/vellomar" "$desktop" "$metainfo" "$icon"; do
    [[ -s "$file" ]] || fail "not installed: $file"
done
[[ -x "$BIN/vellomar" ]] || fail "the installed program is not executable"
grep -q '<svg' "$icon" || fail "the icon is no SVG image"

step "validate the desktop entry and the metainfo"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
grep -qx 'Exec=vellomar %F' "$desktop" || fail "the desktop entry does not start vellomar with files"
grep -qx 'Icon=org.example.Vellomar' "$desktop" || fail "the desktop entry names another icon"
for type in audio/x-wav audio/wav audio/vnd.wave; do
    grep -q "^MimeType=.*$type;" "$desktop" || fail "the desktop entry does not offer to open $type"
done
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
shots=0
for shot in "$SOURCE"/docs/screenshots/*.png; do
    grep -q "/docs/screenshots/$(basename "$shot")</image>" "$metainfo" ||
        fail "the metainfo does not name the README's screenshot $(basename "$shot")"
    shots=$((shots + 1))
done
((shots > 0)) || fail "no screenshots in $SOURCE/docs/screenshots"

# Who runs the program, and a folder of its own for everything it writes.
run_as=()
if (($(id -u) == 0)); then
    run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    owner=nobody:nogroup
else
    owner=$(id -u):$(id -g)
fi
chmod a-w "$BIN"
home="$E2E_TMP/home"
music="$E2E_TMP/music"
runtime="$E2E_TMP/runtime-user"
mkdir -p "$home" "$music" "$runtime"
wav="$music/Band - Song.wav"
mp3="$music/Band - Song.mp3"
sox -n -r 44100 -c 2 -b 16 "$wav" synth 0.5 sine 440 || fail "sox could not write $wav"
chown -R "$owner" "$home" "$music" "$runtime"
chmod 700 "$runtime"
if "${run_as[@]}" test -w "$BIN" 2>/dev/null; then
    fail "$BIN is still writable for the program's user: the test would prove nothing"
fi

start_xvfb
echo "Xvfb on display $DISPLAY"

# Starts the installed program as a user would from the file manager.
open_installed() {
    "${run_as[@]}" env -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$runtime" \
        "$BIN/vellomar" "$wav" >>"$E2E_TMP/vellomar.log" 2>&1 &
    APP_PID=$!
    APP_LOG="$E2E_TMP/vellomar.log"
    APP_PIDS+=("$APP_PID")
    wait_main_window
}

settings="$home/.config/vellomar/SETTINGS.INI"

step "start the installed program with $wav and press \"Save Settings\""
open_installed
# A button takes the focus inside the page control, so ctrl+Tab turns to the
# "Settings" page. "Switch LAME/Parameters" changes nothing that is saved.
click_control "$MAIN_WID" 396 500 181 41
xdotool key ctrl+Tab
sleep 0.3
click_control "$MAIN_WID" 400 500 181 41
expect_box information 10 "$WORK/install-saved.png" "the \"Settings Saved!\" box"
dismiss_box
[[ -s "$settings" ]] || fail "no settings file at $settings after \"Save Settings\""
[[ ! -e "$BIN/SETTINGS.INI" ]] || fail "a SETTINGS.INI appeared beside the installed program"
grep -q '^\[Primary Settings\]' "$settings" || fail "$settings holds no settings"
close_program

step "start it again: the encoder location (filled from the PATH and saved) comes from $settings"
sed -i "s|^Location of LAME.EXE=.*|Location of LAME.EXE=/usr/bin/lame|" "$settings"
grep -q '^Location of LAME.EXE=/usr/bin/lame' "$settings" || fail "could not set the encoder in $settings"
chown "$owner" "$settings"
open_installed
[[ ! -e "$mp3" ]] || fail "$mp3 exists before the run"
click_control "$MAIN_WID" 4 500 181 41
# An error box here means the location was not loaded or the queue is empty.
expect_box information 30 "$WORK/install-encoded.png" "the \"Finished encoding...\" box"
dismiss_box
[[ -s "$mp3" ]] || fail "the WAV named on the command line was not encoded into $mp3"
close_program

PASSED=1
echo "PASS: installed, validated, settings saved under the user's config folder, command-line WAV encoded"
