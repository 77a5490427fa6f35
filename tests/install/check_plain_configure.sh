#!/usr/bin/env bash
# scripts/run on a machine without the test packages: configuring without
# GoogleTest and Google Benchmark must work and leave tests and benchmarks out.
# Usage: check_plain_configure.sh <source folder> <work folder>
set -uo pipefail
SOURCE=$(realpath "$1")
WORK=$(realpath -m "$2")

# For `fail`, as the other tests report it.
# shellcheck source=SCRIPTDIR/../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"

rm -rf "$WORK"
# As if the packages were not installed: CMake may not find them.
cmake -S "$SOURCE" -B "$WORK" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$WORK.log" 2>&1 ||
    fail "configuring without the test packages failed: $(tail -n 20 "$WORK.log")"
grep -qx 'VELLOMAR_BUILD_TESTS:BOOL=OFF' "$WORK/CMakeCache.txt" || fail "tests are still configured"
grep -qx 'VELLOMAR_BUILD_BENCH:BOOL=OFF' "$WORK/CMakeCache.txt" || fail "benchmarks are still configured"
[[ ! -e "$WORK/tests" && ! -e "$WORK/bench" ]] || fail "test or benchmark folders were generated"
echo "PASS: configured without GoogleTest and Google Benchmark"
