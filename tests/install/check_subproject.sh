#!/usr/bin/env bash
# Vellomar as a sub-project of another build (add_subdirectory): every path of
# its build must be its own, not the outer project's. Configures with the tests
# and benchmarks on (so every source they name must be found) and builds the
# program alone.
# Usage: check_subproject.sh <source folder> <work folder>
set -uo pipefail
SOURCE=$(realpath "$1")
WORK=$(realpath -m "$2")

# shellcheck source=SCRIPTDIR/../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"

rm -rf "$WORK"
mkdir -p "$WORK/outer"
cat >"$WORK/outer/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(Outer LANGUAGES CXX)
add_subdirectory("$SOURCE" vellomar)
CMAKE
cmake -S "$WORK/outer" -B "$WORK/build" -DVELLOMAR_BUILD_TESTS=ON -DVELLOMAR_BUILD_BENCH=ON \
    >"$WORK/configure.log" 2>&1 ||
    fail "configuring as a sub-project failed: $(tail -n 20 "$WORK/configure.log")"
cmake --build "$WORK/build" --target vellomar -j"$(nproc)" >"$WORK/build.log" 2>&1 ||
    fail "building as a sub-project failed: $(tail -n 20 "$WORK/build.log")"
[[ -x "$WORK/build/vellomar/app/vellomar" ]] || fail "the program is not at vellomar/app/vellomar"
# The program alone: the main build has built and run every test already.
built_tests=$(find "$WORK/build/vellomar/tests" "$WORK/build/vellomar/bench" -type f -executable \
    \( -name 'test_*' -o -name 'bench_*' -o -name 'fake-lame' \) 2>/dev/null | head -n 3)
[[ -z "$built_tests" ]] || fail "building the program built tests or benchmarks as well: $built_tests"
"$WORK/build/vellomar/app/vellomar" --version >/dev/null || fail "the sub-project's program does not answer --version"
echo "PASS: configured and built as a sub-project"
