#!/usr/bin/env bash
# What the program answers on its command line before any window exists:
# --help and --version on standard output with status 0, a wrong option on
# standard error with status 2. Each case runs once on Qt's offscreen platform
# and once with no display at all, which proves it needs none; a case that
# opened a window would run into the time limit.
# Usage: check_command_line.sh <program> <version>
set -uo pipefail
PROGRAM=$(realpath "$1")
VERSION=$2

# shellcheck source=SCRIPTDIR/../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"

WORK=$(mktemp -d /tmp/vellomar-command-line.XXXXXX) || fail "cannot create a scratch folder"
trap 'rm -rf "$WORK"' EXIT

# arguments | status | standard output holds | standard error holds ("" = stays empty)
cases=(
    "--help|0|Usage: .*\[options\] \[files\.\.\.\]|"
    "-h|0|-v, --version  |"
    "--version|0|^Vellomar $VERSION\$|"
    "-v|0|License GPL-3.0-or-later: GNU GPL version 3 or later|"
    "--bogus a.wav|2||^vellomar: Unknown option 'bogus'\.\$"
    "-x|2||^Try 'vellomar --help' for more information\.\$"
    "-platform|2||Missing value after '-platform'"
    # A run from the terminal answers without a window system too.
    "--encode --help|0|^Usage: vellomar --encode \[options\] PATH\.\.\.\$|"
    "--encode|2||^vellomar: --encode needs at least one file or folder to encode\.\$"
    "--encode --jobs|2||^vellomar: Missing value after '--jobs'\.\$"
    # Qt's own options are no error, even before Qt has taken them out.
    "-platform offscreen -style fusion --version|0|^Vellomar $VERSION\$|"
)
environments=(
    "offscreen:env QT_QPA_PLATFORM=offscreen"
    "no display:env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM"
)

failures=0
for environment in "${environments[@]}"; do
    IFS=' ' read -r -a run_in <<<"${environment#*:}"
    for case in "${cases[@]}"; do
        IFS='|' read -r arguments status out err <<<"$case"
        IFS=' ' read -r -a argv <<<"$arguments"
        label="${environment%%:*}: vellomar $arguments"
        timeout 30 "${run_in[@]}" XDG_RUNTIME_DIR="$WORK" "$PROGRAM" "${argv[@]}" >"$WORK/out" 2>"$WORK/err"
        got=$?
        problems=()
        ((got == status)) || problems+=("exit status $got, not $status")
        for stream in out err; do
            expected=${!stream}
            if [[ -z "$expected" ]]; then
                [[ ! -s "$WORK/$stream" ]] || problems+=("std$stream not empty")
            elif ! grep -Eq -- "$expected" "$WORK/$stream"; then
                problems+=("std$stream lacks /$expected/")
            fi
        done
        if ((${#problems[@]})); then
            failures=$((failures + 1))
            echo "FAIL $label: ${problems[*]}"
            sed 's/^/  stdout: /' "$WORK/out"
            sed 's/^/  stderr: /' "$WORK/err"
        else
            echo "ok   $label"
        fi
    done
done

# A start that needs the window, where there is no display to open it on: one
# line of the program's own on standard error (none of Qt's plugin warnings)
# and status 1, no abort (134) and no core.
no_display=(
    "no display set:env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM|no display is set"
    "a display that is not there:env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:7391|the display \":7391\""
    "a platform that needs a display:env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb|the Qt platform \"xcb\""
)
for entry in "${no_display[@]}"; do
    environment=${entry%%|*}
    reason=${entry#*|}
    IFS=' ' read -r -a run_in <<<"${environment#*:}"
    label="${environment%%:*}: vellomar a.wav"
    timeout 30 "${run_in[@]}" XDG_RUNTIME_DIR="$WORK" "$PROGRAM" a.wav >"$WORK/out" 2>"$WORK/err"
    got=$?
    if ((got == 1)) && [[ $(wc -l <"$WORK/err") -eq 1 ]] &&
        grep -q "^vellomar: cannot open the window: $reason.*xvfb-run -a vellomar" "$WORK/err" &&
        [[ ! -s "$WORK/out" ]]; then
        echo "ok   $label"
    else
        failures=$((failures + 1))
        echo "FAIL $label: exit status $got, not 1, or not the one line naming why"
        sed 's/^/  stderr: /' "$WORK/err"
    fi
done

((failures == 0)) || fail "$failures command line case(s) answered wrongly"
echo "PASS: --help, --version and wrong options answered, a start without a display refused, all without a display"
