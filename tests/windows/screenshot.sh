#!/usr/bin/env bash
# Takes docs/screenshots/windows/main.png: Vellomar.exe's main window under
# Wine on a private Xvfb display, two WAV files queued from its command line.
# Usage: screenshot.sh PROGRAM_FOLDER [output file]   (PROGRAM_FOLDER: Vellomar.exe, lame.exe)
set -euo pipefail
program=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(realpath -m "${2:-$root/docs/screenshots/windows/main.png}")
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
for tool in Xvfb xdotool import sox "$wine"; do
    command -v "$tool" >/dev/null || { echo "screenshot.sh: $tool is missing (scripts/install-deps test)" >&2; exit 1; }
done
work=$(mktemp -d /tmp/vellomar-windows-shot.XXXXXX)
server=
cleanup() {
    WINEPREFIX=$work/prefix "$wineserver" -k 2>/dev/null || true
    WINEPREFIX=$work/prefix "$wineserver" -w 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp &
server=$!
export DISPLAY=$display WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
"$wine" wineboot -i >/dev/null 2>&1

app=$work/prefix/drive_c/Vellomar
music=$work/prefix/drive_c/Music
mkdir -p "$app" "$music"
cp "$program/Vellomar.exe" "$program/lame.exe" "$app/"
printf '[Primary Settings]\r\nLocation of LAME.EXE=C:\\Vellomar\\lame.exe\r\nInput Directory of WAVs=C:\\Music\r\n' \
    >"$app/SETTINGS.INI"
for name in "Band - Song" "Other Band - Intro"; do
    sox -n -r 44100 -c 2 -b 16 "$music/$name.wav" synth 0.2 sine 440
done
"$wine" 'C:\Vellomar\Vellomar.exe' 'C:\Music\Band - Song.wav' 'C:\Music\Other Band - Intro.wav' \
    >"$work/program.log" 2>&1 &
window=$(timeout 120 xdotool search --sync --onlyvisible --name '^Vellomar' | head -n 1) ||
    { cat "$work/program.log" >&2; echo "screenshot.sh: no main window appeared" >&2; exit 1; }
# Until the window has painted its lists: the title is set first.
sleep 2
mkdir -p "$(dirname "$out")"
import -window "$window" "$out"
echo "wrote $out"
