#!/usr/bin/env bash
# Builds libmpg123, libsndfile and TagLib for 64-bit Windows (static, with
# pkg-config files) from Debian's source packages, for the Windows build of
# encode/. Debian ships no mingw builds of them.
#
# Usage: mingw_libraries.sh TOOLCHAIN_FILE PREFIX WORK_FOLDER
#   PREFIX gets include/, lib/ and lib/pkgconfig/; WORK_FOLDER keeps the
#   downloaded sources and marks each library done, so a library is fetched
#   and built once per build folder.
#
# The sources come from `apt-get source` (debian_source.sh).
set -euo pipefail
toolchain=$1 prefix=$2 work=$3

fail() {
    echo "mingw_libraries.sh: $*" >&2
    exit 1
}

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/debian_source.sh"

unpack() {
    debian_unpack "$work" "$@" || fail "$1: no sources to build"
}

cmake_build() {
    cmake_cross_build "$work" "$toolchain" "$prefix" "$@" || fail "$1 was not built"
}

mkdir -p "$prefix/lib/pkgconfig" "$work"
pc=$prefix/lib/pkgconfig

if [ ! -f "$work/mpg123.done" ]; then
    echo "Building libmpg123 for Windows from Debian's source package mpg123"
    unpack mpg123
    # Only the decoding library: no player, no audio output.
    cmake_build mpg123 "$work/source/mpg123/ports/cmake" -DBUILD_PROGRAMS=OFF -DBUILD_LIBOUT123=OFF
    # A static libmpg123 needs what its DLL would have brought along.
    sed -i 's/^Libs:\(.*\)$/Libs:\1 -lshlwapi/' "$pc/libmpg123.pc"
    touch "$work/mpg123.done"
fi

if [ ! -f "$work/sndfile.done" ]; then
    echo "Building libsndfile for Windows from Debian's source package libsndfile"
    unpack libsndfile
    # WAV, AIFF and the other built-in formats; without FLAC, Ogg, Vorbis, Opus
    # and MPEG, which would need those libraries built for Windows as well.
    cmake_build sndfile "$work/source/libsndfile" -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF \
        -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF \
        -DENABLE_PACKAGE_CONFIG=OFF -DINSTALL_PKGCONFIG_MODULE=ON
    touch "$work/sndfile.done"
fi

if [ ! -f "$work/taglib.done" ]; then
    echo "Building TagLib for Windows from Debian's source package taglib"
    # Debian's first patch switches to Debian's own utf8cpp headers, which the
    # Windows build has not: the copy that comes with TagLib is used.
    unpack taglib 0001-Use-system-libutf8cpp-library.patch
    cmake_build taglib "$work/source/taglib" -DBUILD_TESTING=OFF -DBUILD_EXAMPLES=OFF \
        -DBUILD_BINDINGS=OFF -DWITH_ZLIB=OFF
    # A static TagLib must not be declared as imported from a DLL.
    sed -i 's/^Cflags:\(.*\)$/Cflags:\1 -DTAGLIB_STATIC/' "$pc/taglib.pc"
    touch "$work/taglib.done"
fi
