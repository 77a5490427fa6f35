#!/usr/bin/env bash
# The Windows installer under Wine, as a user has it: installed silently into
# "Program Files" with lame.exe and the German catalogue beside Vellomar.exe
# and a Start-menu entry, the installed program answers --version (and
# --help in German when asked), and the uninstaller takes all of it away
# again but the user's own settings.
# Usage: installer_test.sh WINE64 SETUP_EXE VERSION   (WINEPREFIX set by CTest)
set -euo pipefail
wine=$1 setup=$2 version=$3
: "${WINEPREFIX:?WINEPREFIX names the prefix}"
drive_c=$WINEPREFIX/drive_c
target="$drive_c/Program Files/Vellomar"
entry="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vellomar.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vellomar'

fail() {
    echo "installer_test.sh: $*" >&2
    exit 1
}

rm -rf "$target" "$entry"
"$wine" "$setup" /S </dev/null || fail "the installer failed (exit $?)"
for file in Vellomar.exe lame.exe Uninstall.exe locale/de/LC_MESSAGES/vellomar.mo translations/qtbase_de.qm; do
    [ -f "$target/$file" ] || fail "no $file in Program Files\\Vellomar after installing"
done
[ -f "$entry" ] || fail "no Start-menu entry after installing"
"$wine" reg query "$key" /v DisplayVersion </dev/null 2>/dev/null | grep -q "$version" ||
    fail "the uninstall entry does not give version $version"

shown=$("$wine" "$target/Vellomar.exe" --version </dev/null 2>&1) || fail "Vellomar.exe --version failed: $shown"
grep -q "$version" <<<"$shown" || fail "Vellomar.exe --version says \"$shown\", not $version"
# The installed program finds its German catalogue (LC_ALL as the program reads it).
shown=$(LC_ALL=de_DE.UTF-8 "$wine" "$target/Vellomar.exe" --help </dev/null 2>&1) ||
    fail "Vellomar.exe --help failed: $shown"
grep -q "Aufnahmen für die Warteschlange." <<<"$shown" || fail "the installed Vellomar.exe speaks no German: $shown"

# The user's own settings, as "Save Settings" leaves them under "Program Files".
user_settings=$(find "$drive_c/users" -maxdepth 4 -type d -path '*/AppData/Roaming' | head -n 1)
[ -n "$user_settings" ] || fail "the prefix has no user's AppData\\Roaming"
user_settings=$user_settings/Vellomar/SETTINGS.INI
mkdir -p "$(dirname "$user_settings")"
printf '[Primary Settings]\r\nBitrate=9\r\n' >"$user_settings"

"$wine" "$target/Uninstall.exe" /S </dev/null || fail "the uninstaller failed (exit $?)"
# The uninstaller runs on from a copy of itself in the temporary folder.
for _ in $(seq 1 240); do
    [ -e "$target" ] || break
    sleep 0.5
done
[ ! -e "$target" ] || fail "Program Files\\Vellomar is still there after uninstalling: $(ls -A "$target")"
[ ! -e "$entry" ] || fail "the Start-menu entry is still there after uninstalling"
if "$wine" reg query "$key" </dev/null >/dev/null 2>&1; then
    fail "the uninstall entry is still in the registry"
fi
[ -f "$user_settings" ] || fail "uninstalling took the user's own SETTINGS.INI"
rm -rf "$(dirname "$user_settings")"
echo "Installed, ran and uninstalled vellomar $version under Wine"
