#!/usr/bin/env bash
# Cross-builds lame.exe for 64-bit Windows from Debian's own lame source, as
# Debian builds its lame: reading its input through libsndfile, so that it
# takes FLAC, Ogg and Opus recordings as well as WAV and AIFF. It links the
# libsndfile (with libFLAC, libogg, libvorbis and libopus) that
# mingw_libraries.sh builds for the core, statically, so the encoder and the
# proof read a recording with the same library. Built once per machine into
# a cache folder named after Debian's lame version and the hash of this
# script and what it uses (the libraries' script among them).
#
# Usage: mingw_lame.sh prefix TOOLCHAIN_FILE             prints the folder lame.exe goes into
#        mingw_lame.sh build TOOLCHAIN_FILE LIBRARIES    builds it there unless it is there;
#          LIBRARIES is the prefix mingw_libraries.sh built into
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
hash=$(cat "${BASH_SOURCE[0]}" "$here/debian_source.sh" "$here/mingw_libraries.sh" "$toolchain" |
    sha256sum | cut -c1-12)
root=${VELLOMAR_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vellomar/windows}
prefix=$root/lame-$version-$hash

case $mode in
prefix)
    echo "$prefix"
    exit 0
    ;;
build)
    libraries=${3:?the libraries built by mingw_libraries.sh}
    grep -q -- -lFLAC "$libraries/lib/pkgconfig/sndfile.pc" 2>/dev/null ||
        fail "no libsndfile with FLAC, Ogg and Opus in $libraries (mingw_libraries.sh)"
    ;;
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
rm -rf "$prefix" "$work"
mkdir -p "$work"
echo "Building lame $version for Windows (with libsndfile, libogg, libvorbis, libFLAC, libopus)"
. "$here/debian_source.sh"
export VELLOMAR_JOBS=${VELLOMAR_JOBS:-$(nproc)}
export PKG_CONFIG_LIBDIR=$libraries/lib/pkgconfig PKG_CONFIG_PATH=
unpack() {
    debian_unpack "$work" "$@" || fail "$1: no sources to build"
}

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
    ./configure --host=x86_64-w64-mingw32 --prefix="$work/prefix" --disable-shared --enable-static \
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
