#!/usr/bin/env bash
# Runs a Qt test built for Windows under Wine and shows its results. Without
# a console window, Qt Test on Windows writes its results to the debugger
# (OutputDebugString) rather than to standard output, so they go into a file
# here, shown afterwards whatever the test's end.
# Usage: wine_qttest.sh WINE64 TEST.exe [test arguments...]   (WINEPREFIX set by CTest)
set -uo pipefail
wine=$1 program=$2
shift 2
log=$(mktemp "${TMPDIR:-/tmp}/vellomar-qttest.XXXXXX")
trap 'rm -f "$log"' EXIT
"$wine" "$program" -o "Z:$log,txt" "$@"
status=$?
cat "$log"
exit "$status"
