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
# The sources come from `apt-get source` (needs a deb-src entry: scripts/install-deps
# test adds one). It unpacks nothing where a detached signature (.asc) of the
# upstream tarball is missing from the archive, so the tarballs are unpacked here
# and Debian's patches applied in the order of their series.
set -euo pipefail
toolchain=$1 prefix=$2 work=$3
jobs=2

fail() {
    echo "mingw_libraries.sh: $*" >&2
    exit 1
}

# Unpacks the Debian source package $1 into $work/source/$1 with Debian's
# patches applied, leaving out those named after it (with why, at the caller).
unpack() {
    local package=$1
    shift
    local downloads=$work/downloads
    mkdir -p "$downloads"
    local apt_options=()
    # As root apt hands the download to its own user, who cannot write here.
    [ "$(id -u)" -eq 0 ] && apt_options=(-o APT::Sandbox::User=root)
    if ! compgen -G "$downloads/${package}_*.debian.tar.*" >/dev/null; then
        # Fails where the archive has no .asc for the tarball; what matters is checked below.
        (cd "$downloads" && apt-get "${apt_options[@]}" source --download-only "$package") \
            >"$work/$package-source.log" 2>&1 || true
    fi
    local orig debian
    orig=$(find "$downloads" -maxdepth 1 -name "${package}_*.orig.tar.*" ! -name '*.asc' | sort -V | tail -n 1)
    debian=$(find "$downloads" -maxdepth 1 -name "${package}_*.debian.tar.*" | sort -V | tail -n 1)
    if [ -z "$orig" ] || [ -z "$debian" ]; then
        cat "$work/$package-source.log" >&2
        fail "apt-get source $package brought no sources; is there a deb-src entry? (scripts/install-deps test)"
    fi

    local source=$work/source/$package
    rm -rf "$source"
    mkdir -p "$source"
    tar -xf "$orig" -C "$source" --strip-components=1
    tar -xf "$debian" -C "$source"
    local series=$source/debian/patches/series
    [ -f "$series" ] || return 0
    local patch level skip
    while read -r patch level; do
        [ -z "$patch" ] || [[ $patch == \#* ]] && continue
        for skip in "$@"; do
            [ "$patch" = "$skip" ] && continue 2
        done
        level=${level#-p}
        patch --quiet --directory="$source" --strip="${level:-1}" <"$source/debian/patches/$patch" ||
            fail "$package: Debian's patch $patch does not apply"
    done <"$series"
}

# Configures, builds and installs the CMake project in $1 into $prefix.
cmake_build() {
    local name=$1 source=$2
    shift 2
    cmake -S "$source" -B "$work/build/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >"$work/$name.log" 2>&1 ||
        { tail -n 40 "$work/$name.log"; fail "$name: configure failed (log: $work/$name.log)"; }
    cmake --build "$work/build/$name" -j"$jobs" >>"$work/$name.log" 2>&1 ||
        { tail -n 40 "$work/$name.log"; fail "$name: build failed (log: $work/$name.log)"; }
    cmake --install "$work/build/$name" >>"$work/$name.log" 2>&1 ||
        { tail -n 40 "$work/$name.log"; fail "$name: install failed (log: $work/$name.log)"; }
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
