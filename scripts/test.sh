#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is needed, builds, and runs every test: the plain build, then the
# same tests built with AddressSanitizer and UndefinedBehaviorSanitizer, then the
# Windows build (MinGW-w64) with its tests under Wine. Tests that open windows run on a
# virtual X display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# Each step says how long it took, so that the time of a run can be read from its log.
took() { echo "--- $1: $(( SECONDS - $2 )) s"; }

start=$SECONDS
scripts/setup.sh
took "setup" "$start"
start=$SECONDS
scripts/build.sh debug -DCMAKE_BUILD_TYPE=Debug
took "build: debug" "$start"
# The sanitized tree builds only the test programs and the programs they start: the
# tools, the benchmarks and zelphoran-instrument run in no sanitized test.
start=$SECONDS
ZELPHORAN_TARGETS="zelphoran_unit_tests zelphoran_gui_tests zelphoran_app_tests zelphoran_soak_tests" \
    scripts/build.sh asan -DCMAKE_BUILD_TYPE=Debug -DZELPHORAN_SANITIZE=ON -DZELPHORAN_BUILD_BENCH=OFF
took "build: asan" "$start"

# A private X display with a window manager for the windows of the tests, as on
# a desktop: close buttons, focus and stacking behave as users see them.
source scripts/virtual-display.sh
start_virtual_display

# The program's single-instance lock and channel live in the user's folders: the
# tests' instances get folders of their own, so that an editor open on this
# machine and the tests do not meet.
test_home="$(mktemp -d)"
trap 'stop_virtual_display; rm -rf "$test_home"' EXIT
mkdir -p "$test_home/runtime"
chmod 700 "$test_home/runtime"
export HOME="$test_home" XDG_RUNTIME_DIR="$test_home/runtime"

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
for tree in debug asan; do
    echo "=== tests: $tree ==="
    start=$SECONDS
    ctest --test-dir "build/$tree" --output-on-failure --no-tests=error -j 2 || status=1
    took "tests: $tree" "$start"
done

# The Windows programs, built here with MinGW-w64, and their tests under Wine on the
# same display (scripts/windows.sh says more).
echo "=== tests: windows ==="
start=$SECONDS
scripts/windows.sh test || status=1
took "tests: windows (build and run)" "$start"
exit $status
