#!/usr/bin/env bash
# `cpack -G DEB` makes a package that installs the program with its desktop
# files and depends on the encoder and the Qt runtime.
# Usage: check_deb_package.sh <build folder> <work folder>
set -uo pipefail
BUILD=$(realpath "$1")
WORK=$(realpath -m "$2")

# For `fail`, as the other tests report it.
# shellcheck source=SCRIPTDIR/../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"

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
for package in lame libqt6widgets6 qt6-qpa-plugins; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "the package does not depend on $package"
done

contents=$(dpkg-deb -c "$deb") || fail "cannot list $deb"
for file in ./usr/bin/vellomar ./usr/share/applications/org.example.Vellomar.desktop \
    ./usr/share/icons/hicolor/scalable/apps/org.example.Vellomar.svg \
    ./usr/share/metainfo/org.example.Vellomar.metainfo.xml; do
    grep -q " $file\$" <<<"$contents" || fail "the package does not hold $file"
done
echo "PASS: $deb"
