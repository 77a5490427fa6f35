#!/usr/bin/env bash
# Builds libmpg123, libsndfile and TagLib for 64-bit Windows (static, with
# pkg-config files) from Debian's source packages, for the Windows build of
# encode/ and for lame.exe (mingw_lame.sh). Debian ships no mingw builds of
# them. libsndfile reads FLAC, Ogg Vorbis and Opus as Debian's does, through
# libFLAC, libogg, libvorbis and libopus, built here from Debian's sources too.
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

mkdir -p "$prefix/lib/pkgconfig" "$work"
pc=$prefix/lib/pkgconfig
# Each library finds those built before it, and nothing of Linux's.
cat >"$work/toolchain.cmake" <<TOOLCHAIN
include("$toolchain")
list(APPEND CMAKE_FIND_ROOT_PATH "$prefix")
TOOLCHAIN
export PKG_CONFIG_LIBDIR=$pc PKG_CONFIG_PATH=
cmake_build() {
    cmake_cross_build "$work" "$work/toolchain.cmake" "$prefix" "$@" || fail "$1 was not built"
}

# A mark of its own, so that a libmpg123 built before the mend below is built again.
if [ ! -f "$work/mpg123-casecmp.done" ]; then
    echo "Building libmpg123 for Windows from Debian's source package mpg123"
    unpack mpg123
    # Its Windows configuration renames strcasecmp to _stricmp before
    # <string.h>, whose inline strcasecmp then calls itself: with -O2 every
    # ID3 comment frame (COMM) sends the decoder into an endless loop. mingw
    # has strcasecmp of its own.
    sed -i '/^# define strn\{0,1\}casecmp _strn\{0,1\}icmp$/d' "$work/source/mpg123/ports/cmake/src/config.cmake.h.in"
    ! grep -q 'define strcasecmp' "$work/source/mpg123/ports/cmake/src/config.cmake.h.in" ||
        fail "mpg123 still renames strcasecmp for Windows"
    rm -rf "$work/build/mpg123"
    # Only the decoding library: no player, no audio output.
    cmake_build mpg123 "$work/source/mpg123/ports/cmake" -DBUILD_PROGRAMS=OFF -DBUILD_LIBOUT123=OFF
    # A static libmpg123 needs what its DLL would have brought along.
    sed -i 's/^Libs:\(.*\)$/Libs:\1 -lshlwapi/' "$pc/libmpg123.pc"
    touch "$work/mpg123-casecmp.done"
fi

if [ ! -f "$work/ogg.done" ]; then
    echo "Building libogg for Windows from Debian's source package libogg"
    unpack libogg
    cmake_build ogg "$work/source/libogg" -DBUILD_TESTING=OFF -DINSTALL_DOCS=OFF
    touch "$work/ogg.done"
fi

if [ ! -f "$work/vorbis.done" ]; then
    echo "Building libvorbis for Windows from Debian's source package libvorbis"
    unpack libvorbis
    cmake_build vorbis "$work/source/libvorbis"
    touch "$work/vorbis.done"
fi

if [ ! -f "$work/flac.done" ]; then
    echo "Building libFLAC for Windows from Debian's source package flac"
    unpack flac
    # Stack protection and fortified sources (here and in Opus) would need mingw's libssp.
    cmake_build flac "$work/source/flac" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
        -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_STACK_PROTECTOR=OFF \
        -DWITH_FORTIFY_SOURCE=OFF -DWITH_OGG=ON
    touch "$work/flac.done"
fi

if [ ! -f "$work/opus.done" ]; then
    echo "Building libopus for Windows from Debian's source package opus"
    # Opus 1.3.1's tarball lacks a file its CMake build includes: its configure script it is.
    unpack opus
    (
        cd "$work/source/opus"
        ./configure --host=x86_64-w64-mingw32 --prefix="$prefix" --disable-shared --enable-static \
            --disable-doc --disable-extra-programs --disable-stack-protector \
            CC=x86_64-w64-mingw32-gcc-posix
        # Its configure fortifies the sources whatever it is told.
        sed -i 's/-D_FORTIFY_SOURCE=2//' Makefile
        make -j"${VELLOMAR_JOBS:-2}" install
    ) >"$work/opus.log" 2>&1 || { tail -n 40 "$work/opus.log" >&2; fail "opus was not built (log: $work/opus.log)"; }
    touch "$work/opus.done"
fi

# A mark of its own, so that a libsndfile built without FLAC, Ogg and Opus is built again.
if [ ! -f "$work/sndfile-xiph.done" ]; then
    echo "Building libsndfile for Windows from Debian's source package libsndfile"
    unpack libsndfile
    # Configured afresh: a build folder of the old one has the toolchain without the Xiph libraries.
    rm -rf "$work/build/sndfile"
    # WAV, AIFF and the other built-in formats, FLAC, Ogg Vorbis and Opus; no
    # MPEG (the core decodes MP3s with libmpg123). libFLAC is static here, not
    # a DLL to import from.
    cmake_build sndfile "$work/source/libsndfile" -DCMAKE_C_FLAGS=-DFLAC__NO_DLL -DENABLE_EXTERNAL_LIBS=ON \
        -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF \
        -DENABLE_PACKAGE_CONFIG=OFF -DINSTALL_PKGCONFIG_MODULE=ON
    grep -q '^#define HAVE_EXTERNAL_XIPH_LIBS 1' "$work/build/sndfile/src/config.h" ||
        fail "libsndfile was built without FLAC, Ogg and Opus (log: $work/sndfile.log)"
    # A static libsndfile needs the Xiph libraries after it, each before those
    # it uses, also where pkg-config is asked without --static (CMake's
    # imported targets): its Libs line gets the whole static list.
    libs=$(pkg-config --static --libs sndfile)
    sed -i -e '/^Requires/d' -e '/^Libs.private:/d' -e "s|^Libs:.*|Libs: $libs|" "$pc/sndfile.pc"
    touch "$work/sndfile-xiph.done"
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
