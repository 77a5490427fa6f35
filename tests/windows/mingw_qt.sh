#!/usr/bin/env bash
# Cross-builds the Qt the window needs (Core, Gui, Widgets and Test, static,
# with the Windows and offscreen platform plugins) for 64-bit Windows from
# Debian's own qt6-base source, with the host tools (moc, rcc, uic) of Debian's
# Qt packages. Qt takes a while to build, so it is built once per machine into
# a cache folder outside the build folders, named after Debian's Qt version and
# the hash of this script and what it uses: a changed script builds afresh.
#
# Usage: mingw_qt.sh prefix TOOLCHAIN_FILE   prints the folder Qt goes into
#        mingw_qt.sh build TOOLCHAIN_FILE    builds it there unless it is there
# The cache root is $VELLOMAR_WINDOWS_CACHE, else ${XDG_CACHE_HOME:-~/.cache}/vellomar/windows.
set -euo pipefail
mode=$1 toolchain=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() {
    echo "mingw_qt.sh: $*" >&2
    exit 1
}

# The host tools must be of the very version built here.
version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null) ||
    fail "qt6-base-dev-tools is not installed (scripts/install-deps test)"
[ -n "$version" ] || fail "qt6-base-dev-tools is not installed (scripts/install-deps test)"
hash=$(cat "${BASH_SOURCE[0]}" "$here/debian_source.sh" "$toolchain" | sha256sum | cut -c1-12)
root=${VELLOMAR_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vellomar/windows}
prefix=$root/qt-$version-$hash

case $mode in
prefix)
    echo "$prefix"
    exit 0
    ;;
build) ;;
*) fail "unknown mode $mode (prefix or build)" ;;
esac

mkdir -p "$root"
# Two builds started at once (two build folders, two users of one cache)
# build Qt once: the second waits for the first and then finds it done.
exec 9>"$root/qt-$version-$hash.lock"
flock 9
if [ -f "$prefix/built" ]; then
    echo "Qt $version for Windows: $prefix"
    exit 0
fi

started=$SECONDS
work=$root/qt-$version-$hash.work
rm -rf "$prefix" "$work"
mkdir -p "$work"
log=$work/qtbase.log
echo "Building Qt $version for Windows from Debian's qt6-base source (Core, Gui, Widgets, Test;"
echo "  static; platform plugins windows and offscreen) into $prefix; this takes a while, once"
. "$here/debian_source.sh"
debian_unpack "$work" "qt6-base=$version" || fail "qt6-base: no sources"

jobs=$(nproc)
# No pkg-config: it would find Linux's libraries. Qt's own copies of zlib,
# libpng, FreeType, HarfBuzz and PCRE2 are built in, so nothing is taken
# from the machine but mingw-w64 itself.
# Tablet events need wintab.h, which Debian's +dfsg tarball leaves out; the
# Windows plugin does not compile without OpenGL, which needs only mingw's
# opengl32. FreeType is what the offscreen plugin draws text with on Windows.
# Direct2D stays on: without it Gui leaves out the DirectWrite font database
# that the Windows plugin links against.
cmake -S "$work/source/qt6-base" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_pkg_config=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_opengl=ON -DFEATURE_vulkan=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_zstd=OFF -DFEATURE_jpeg=OFF \
    -DFEATURE_freetype=ON -DFEATURE_fontconfig=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_androiddeployqt=OFF \
    >"$log" 2>&1 || { tail -n 60 "$log"; fail "qt6-base: configure failed (log: $log)"; }
configured=$SECONDS
cmake --build "$work/build" -j"$jobs" >>"$log" 2>&1 ||
    { tail -n 60 "$log"; fail "qt6-base: build failed (log: $log)"; }
cmake --install "$work/build" >>"$log" 2>&1 ||
    { tail -n 60 "$log"; fail "qt6-base: install failed (log: $log)"; }
cp "$log" "$prefix/qtbase-build.log"
steps=$(grep -c '^\[[0-9]*/[0-9]*\]' "$log" || true)
rm -rf "$work"
touch "$prefix/built"
echo "Qt $version for Windows built in $((SECONDS - started)) s" \
    "(configure $((configured - started)) s, $steps build steps with $jobs jobs): $prefix"
