#!/usr/bin/env bash
# Sets up and takes down the Wine prefix the Windows tests share.
# Usage: wine_prefix.sh start|stop WINE64 WINESERVER   (WINEPREFIX set by CTest)
# start makes the prefix once (slow the first time) and keeps one Wine server
# running for the whole test session, so each test program starts in about a
# second; stop ends that server. Wine's own background programs must not keep
# CTest's output pipe open, hence the redirections.
set -euo pipefail
action=$1 wine=$2 server=$3
: "${WINEPREFIX:?WINEPREFIX names the prefix}"
case "$action" in
start)
    mkdir -p "$WINEPREFIX"
    "$server" -k </dev/null >/dev/null 2>&1 || true
    if ! "$server" -p 900 </dev/null >"$WINEPREFIX.log" 2>&1 ||
        ! "$wine" wineboot -i </dev/null >>"$WINEPREFIX.log" 2>&1; then
        cat "$WINEPREFIX.log"
        exit 1
    fi
    echo "Wine prefix ready: $WINEPREFIX"
    ;;
stop)
    "$server" -k </dev/null >/dev/null 2>&1 || true
    ;;
*)
    echo "usage: $0 start|stop WINE64 WINESERVER" >&2
    exit 2
    ;;
esac
