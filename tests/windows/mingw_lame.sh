#!/usr/bin/env bash
# Cross-builds lame.exe for 64-bit Windows from Debian's own lame source, as
# Debian builds its lame: reading its input through libsndfile, so that it
# takes FLAC, Ogg and Opus recordings as well as WAV and AIFF. libsndfile and
# the Xiph libraries it reads them with (libogg, libvorbis, libFLAC, libopus)
# come from Debian's source packages too, and all is linked statically into
# the one program. Built once per machine into a cache folder named after
# Debian's lame version and the hash of this script and what it uses.
#
# Usage: mingw_lame.sh prefix TOOLCHAIN_FILE   prints the folder lame.exe goes into
#        mingw_lame.sh build TOOLCHAIN_FILE    builds it there unless it is there
# The cache root is $VELLOMAR_WINDOWS_CACHE, else ${XDG_CACHE_HOME:-~/.cache}/vellomar/windows.
set -euo pipefail
mode=$1 toolchain=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() {
    echo "mingw_lame.sh: $*" >&2
    exit 1
}

version=$(apt-cache showsrc lame 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1)
[ -n "$version" ] || fail "apt knows no source package lame; is there a deb-src entry? (scripts/install-deps test)"
hash=$(cat "${BASH_SOURCE[0]}" "$here/debian_source.sh" "$toolchain" | sha256sum | cut -c1-12)
root=${VELLOMAR_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vellomar/windows}
prefix=$root/lame-$version-$hash

case $mode in
prefix)
    echo "$prefix"
    exit 0
    ;;
build) ;;
*) fail "unknown mode $mode (prefix or build)" ;;
esac

mkdir -p "$root"
# Two builds started at once build it once: the second waits for the first.
exec 9>"$root/lame-$version-$hash.lock"
flock 9
if [ -f "$prefix/built" ]; then
    echo "lame $version for Windows: $prefix/lame.exe"
    exit 0
fi

started=$SECONDS
work=$root/lame-$version-$hash.work
libraries=$work/prefix
rm -rf "$prefix" "$work"
mkdir -p "$work" "$libraries"
echo "Building lame $version for Windows (with libsndfile, libogg, libvorbis, libFLAC, libopus)"
. "$here/debian_source.sh"
export VELLOMAR_JOBS=${VELLOMAR_JOBS:-$(nproc)}

unpack() {
    debian_unpack "$work" "$@" || fail "$1: no sources to build"
}
# Each library finds those built before it, and nothing of Linux's.
cat >"$work/toolchain.cmake" <<TOOLCHAIN
include("$toolchain")
list(APPEND CMAKE_FIND_ROOT_PATH "$libraries")
TOOLCHAIN
export PKG_CONFIG_LIBDIR=$libraries/lib/pkgconfig PKG_CONFIG_PATH=
cmake_build() {
    cmake_cross_build "$work" "$work/toolchain.cmake" "$libraries" "$@" || fail "$1 was not built"
}

unpack libogg
cmake_build ogg "$work/source/libogg" -DBUILD_TESTING=OFF -DINSTALL_DOCS=OFF
unpack libvorbis
cmake_build vorbis "$work/source/libvorbis"
# Stack protection and fortified sources (here and in Opus) would need mingw's libssp.
unpack flac
cmake_build flac "$work/source/flac" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_STACK_PROTECTOR=OFF \
    -DWITH_FORTIFY_SOURCE=OFF -DWITH_OGG=ON
# Opus 1.3.1's tarball lacks a file its CMake build includes: its configure script it is.
unpack opus
(
    cd "$work/source/opus"
    ./configure --host=x86_64-w64-mingw32 --prefix="$libraries" --disable-shared --enable-static \
        --disable-doc --disable-extra-programs --disable-stack-protector \
        CC=x86_64-w64-mingw32-gcc-posix
    # Its configure fortifies the sources whatever it is told.
    sed -i 's/-D_FORTIFY_SOURCE=2//' Makefile
    make -j"$VELLOMAR_JOBS" install
) >"$work/opus.log" 2>&1 || { tail -n 40 "$work/opus.log" >&2; fail "opus was not built (log: $work/opus.log)"; }
# libFLAC is static here, not a DLL to import from.
unpack libsndfile
cmake_build sndfile "$work/source/libsndfile" -DCMAKE_C_FLAGS=-DFLAC__NO_DLL -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF \
    -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF \
    -DENABLE_PACKAGE_CONFIG=OFF -DINSTALL_PKGCONFIG_MODULE=ON
grep -q '^#define HAVE_EXTERNAL_XIPH_LIBS 1' "$work/build/sndfile/src/config.h" ||
    fail "libsndfile was built without FLAC, Ogg and Opus (log: $work/sndfile.log)"

# Debian's patches that change configure.in and Makefile.am would need the
# autotools run again; they only add -msse (which x86-64 has anyway) and a
# pkg-config file for the library, so they are left out.
unpack "lame=$version" msse.patch pkg-config.patch
# Windows names on the command line and in files: the frontend's own UTF-16
# entry point and wide file functions, which it keeps for other compilers
# than mingw; without them every letter outside the ANSI code page is lost.
sed -i 's/defined( _WIN32 ) && !defined(__MINGW32__)/defined( _WIN32 )/' \
    "$work/source/lame/frontend/"{main,get_audio,parse,timestatus}.c
log=$work/lame.log
(
    cd "$work/source/lame"
    ./configure --host=x86_64-w64-mingw32 --prefix="$libraries" --disable-shared --enable-static \
        --disable-rpath --disable-gtktest --with-fileio=sndfile \
        SNDFILE_CFLAGS="$(pkg-config --cflags sndfile)" SNDFILE_LIBS="-L$libraries/lib" \
        CC=x86_64-w64-mingw32-gcc-posix LDFLAGS=-static
    # libsndfile's own libraries last, after libsndfile on the link line.
    make -j"$VELLOMAR_JOBS" LIBS="$(pkg-config --static --libs sndfile)" LDFLAGS="-static -municode"
) >"$log" 2>&1 || { tail -n 40 "$log" >&2; fail "lame was not built (log: $log)"; }
grep -q '^#define LIBSNDFILE 1' "$work/source/lame/config.h" ||
    fail "lame was built without libsndfile (log: $log)"

mkdir -p "$prefix"
cp "$work/source/lame/frontend/lame.exe" "$prefix/lame.exe"
x86_64-w64-mingw32-strip "$prefix/lame.exe"
cp "$work/source/lame/COPYING" "$prefix/COPYING.lame"
rm -rf "$work"
touch "$prefix/built"
echo "lame $version for Windows built in $((SECONDS - started)) s with $VELLOMAR_JOBS jobs: $prefix/lame.exe"
