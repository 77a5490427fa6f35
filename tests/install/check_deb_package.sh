#!/usr/bin/env bash
# `cpack -G DEB` makes a package a distribution would take: it installs the
# program with its desktop files, manual page, copyright file and changelog,
# depends on the encoder and the libraries the program links, and lintian
# finds no error and no warning in it. Its manual page renders without a
# warning; its desktop entry and metainfo validate with nothing to report
# beyond the capitals of the app id.
# Usage: check_deb_package.sh <build folder> <work folder>
set -uo pipefail
BUILD=$(realpath "$1")
WORK=$(realpath -m "$2")

# For `fail`, as the other tests report it.
# shellcheck source=SCRIPTDIR/../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"

need_tools cpack dpkg-deb lintian man appstreamcli desktop-file-validate

rm -rf "$WORK"
mkdir -p "$WORK"
cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK" >"$WORK/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -n 20 "$WORK/cpack.log")"
shopt -s nullglob
packages=("$WORK"/vellomar_*.deb)
((${#packages[@]} == 1)) || fail "expected one package in $WORK, found ${#packages[@]}"
deb=${packages[0]}
echo "package: $deb"

depends=$(dpkg-deb -f "$deb" Depends) || fail "cannot read the control data of $deb"
echo "Depends: $depends"
for package in lame libqt6widgets6 qt6-qpa-plugins libqt6svg6 libc6; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "the package does not depend on $package"
done

# Qt's own buttons and dialogs in the user's language.
grep -q 'qt6-translations-l10n' <<<"$(dpkg-deb -f "$deb" Recommends)" ||
    fail "the package does not recommend qt6-translations-l10n"

contents=$(dpkg-deb -c "$deb") || fail "cannot list $deb"
for file in ./usr/bin/vellomar ./usr/share/applications/org.example.Vellomar.desktop \
    ./usr/share/icons/hicolor/scalable/apps/org.example.Vellomar.svg \
    ./usr/share/metainfo/org.example.Vellomar.metainfo.xml ./usr/share/man/man1/vellomar.1.gz \
    ./usr/share/doc/vellomar/copyright ./usr/share/doc/vellomar/changelog.gz \
    ./usr/share/locale/de/LC_MESSAGES/vellomar.mo; do
    grep -q " $file\$" <<<"$contents" || fail "the package does not hold $file"
done

# Warnings and errors fail; the information tags are shown for a look.
lintian --display-info --fail-on error,warning "$deb" >"$WORK/lintian.log" 2>&1
lintian_status=$?
grep -v '^running with root privileges' "$WORK/lintian.log"
((lintian_status == 0)) || fail "lintian finds errors or warnings in $deb"

root="$WORK/root"
dpkg-deb -x "$deb" "$root" || fail "cannot unpack $deb"

# As lintian checks a page, with every warning groff and man can give.
LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man1/vellomar.1.gz" \
    >"$WORK/man.txt" 2>"$WORK/man.err" || fail "man cannot render the manual page: $(cat "$WORK/man.err")"
[[ ! -s "$WORK/man.err" ]] || fail "the manual page renders with warnings: $(cat "$WORK/man.err")"
grep -q 'Vellomar [0-9]' "$WORK/man.txt" || fail "the manual page names no version"

desktop="$root/usr/share/applications/org.example.Vellomar.desktop"
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate rejects $desktop: $report"
[[ -z "$report" ]] || fail "desktop-file-validate reports: $report"
grep -qx 'Comment\[de\]=WAV-Aufnahmen mit dem LAME-Encoder in MP3-Dateien umwandeln' "$desktop" ||
    fail "the desktop entry has no German comment"

metainfo="$root/usr/share/metainfo/org.example.Vellomar.metainfo.xml"
report=$(appstreamcli validate --pedantic --no-net --no-color "$metainfo" 2>&1) ||
    fail "appstreamcli rejects $metainfo: $report"
# Issue lines look like "P: org.example.Vellomar:3: cid-contains-uppercase-letter ...".
issues=$(grep -E '^[EWIP]: ' <<<"$report" | grep -v ' cid-contains-uppercase-letter ')
[[ -z "$issues" ]] || fail "appstreamcli reports more than the app id's capitals: $issues"
grep -q '<summary xml:lang="de">WAV-Aufnahmen mit dem LAME-Encoder in MP3-Dateien umwandeln</summary>' "$metainfo" ||
    fail "the metainfo has no German summary"
echo "PASS: $deb"
