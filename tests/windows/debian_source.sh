# Unpacks Debian source packages with Debian's patches applied, for the
# scripts that cross-build them for Windows (sourced, not run).
#
# The sources come from `apt-get source` (needs a deb-src entry: scripts/install-deps
# test adds one). It unpacks nothing where a detached signature (.asc) of the
# upstream tarball is missing from the archive, so the tarballs are unpacked here
# and Debian's patches applied in the order of their series.

# Unpacks the Debian source package $2 (a name, or name=version) into
# $1/source/<name> with Debian's patches applied, leaving out those named after
# it (with why, at the caller). Downloads are kept in $1/downloads.
debian_unpack() {
    local work=$1 wanted=$2
    shift 2
    local package=${wanted%%=*}
    local downloads=$work/downloads
    mkdir -p "$downloads"
    local apt_options=()
    # As root apt hands the download to its own user, who cannot write here.
    [ "$(id -u)" -eq 0 ] && apt_options=(-o APT::Sandbox::User=root)
    if ! compgen -G "$downloads/${package}_*.debian.tar.*" >/dev/null; then
        # Fails where the archive has no .asc for the tarball; what matters is checked below.
        (cd "$downloads" && apt-get "${apt_options[@]}" source --download-only "$wanted") \
            >"$work/$package-source.log" 2>&1 || true
    fi
    local orig debian
    orig=$(find "$downloads" -maxdepth 1 -name "${package}_*.orig.tar.*" ! -name '*.asc' | sort -V | tail -n 1)
    debian=$(find "$downloads" -maxdepth 1 -name "${package}_*.debian.tar.*" | sort -V | tail -n 1)
    if [ -z "$orig" ] || [ -z "$debian" ]; then
        cat "$work/$package-source.log" >&2
        echo "apt-get source $wanted brought no sources; is there a deb-src entry? (scripts/install-deps test)" >&2
        return 1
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
        if ! patch --quiet --directory="$source" --strip="${level:-1}" <"$source/debian/patches/$patch"; then
            echo "$package: Debian's patch $patch does not apply" >&2
            return 1
        fi
    done <"$series"
}

# Configures, builds and installs the CMake project in $5 (static, for the
# toolchain file $2) into $3, logging to $1/$4.log; further arguments go to
# the configure step. Jobs: $VELLOMAR_JOBS, else 2.
cmake_cross_build() {
    local work=$1 toolchain=$2 prefix=$3 name=$4 source=$5
    shift 5
    local log=$work/$name.log
    cmake -S "$source" -B "$work/build/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >"$log" 2>&1 ||
        { tail -n 40 "$log" >&2; echo "$name: configure failed (log: $log)" >&2; return 1; }
    cmake --build "$work/build/$name" -j"${VELLOMAR_JOBS:-2}" >>"$log" 2>&1 ||
        { tail -n 40 "$log" >&2; echo "$name: build failed (log: $log)" >&2; return 1; }
    cmake --install "$work/build/$name" >>"$log" 2>&1 ||
        { tail -n 40 "$log" >&2; echo "$name: install failed (log: $log)" >&2; return 1; }
}
