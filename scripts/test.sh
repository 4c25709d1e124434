#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is needed, builds, and runs the tests:
#
#   scripts/test.sh           every test: the plain build's, with the real MIDI stack in
#                             a virtual machine; the same tests built with AddressSanitizer
#                             and UndefinedBehaviorSanitizer; the Windows build's under
#                             Wine (scripts/windows.sh test). What CI runs.
#   scripts/test.sh --quick   the plain build's tests alone, without the virtual machine,
#                             Wine or the sanitizers: a few minutes, after a change of a
#                             file or two.
#
# Tests that open windows run on a virtual X display. The last line counts every test
# that ran, after the failures and where the logs are (build/test-logs/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source scripts/took.sh

# The compiler cache stays the user's own when the tests get a home of their own below.
export ZELPHORAN_CCACHE_DIR="${ZELPHORAN_CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/zelphoran/ccache}"

quick=0
case "${1:-}" in
    --quick) quick=1 ;;
    "") ;;
    *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac

start=$SECONDS
if [ "$quick" = 1 ]; then scripts/setup.sh build test; else scripts/setup.sh build test vm; fi
took "setup" "$start"
# The test programs and the programs they start; the whole run builds everything else
# too (the tools, the benchmarks, the real MIDI stack's test program and instrument).
test_programs="zelphoran_unit_tests zelphoran_gui_tests zelphoran_app_tests zelphoran_soak_tests"
start=$SECONDS
if [ "$quick" = 1 ]; then
    ZELPHORAN_TARGETS="$test_programs" scripts/build.sh debug -DCMAKE_BUILD_TYPE=Debug
else
    scripts/build.sh debug -DCMAKE_BUILD_TYPE=Debug
fi
took "build: debug" "$start"
if [ "$quick" = 0 ]; then
    # The sanitized tree builds only the test programs and the programs they start: the
    # tools, the benchmarks and zelphoran-instrument run in no sanitized test.
    start=$SECONDS
    ZELPHORAN_TARGETS="$test_programs" \
        scripts/build.sh asan -DCMAKE_BUILD_TYPE=Debug -DZELPHORAN_SANITIZE=ON -DZELPHORAN_BUILD_BENCH=OFF
    took "build: asan" "$start"
fi

# A private X display with a window manager for the windows of the tests, as on
# a desktop: close buttons, focus and stacking behave as users see them.
source scripts/virtual-display.sh

# The program's single-instance lock and channel live in the user's folders: the
# tests' instances get folders of their own, so that an editor open on this
# machine and the tests do not meet.
test_home="$(mktemp -d)"
trap 'stop_virtual_display; rm -rf "$test_home"' EXIT
# Two displays: the in-process window tests (gui/) take turns on one of their own,
# beside the tests that drive real editor processes on the other.
start_virtual_display
export ZELPHORAN_GUI_TESTS_DISPLAY="$DISPLAY"
gui_display_pids=("${virtual_display_pids[@]}")
start_virtual_display
virtual_display_pids+=("${gui_display_pids[@]}")
mkdir -p "$test_home/runtime"
chmod 700 "$test_home/runtime"
export HOME="$test_home" XDG_RUNTIME_DIR="$test_home/runtime"

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

logs="$root/build/test-logs"
rm -rf "$logs"
mkdir -p "$logs"
passed=0
failed=0
failures=()
# Counts what a run's log says: ctest's "N% tests passed, M tests failed out of T",
# and the installer check's one line.
count() {
    local name="$1" log="$2" line total bad
    while read -r line; do
        bad="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<< "$line")"
        total="$(sed -E 's/.* out of ([0-9]+).*/\1/' <<< "$line")"
        passed=$(( passed + total - bad ))
        failed=$(( failed + bad ))
        [ "$bad" -gt 0 ] && failures+=("$name: $bad (see $log)")
    done < <(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" || true)
    if grep -q '^passed: the installer' "$log"; then passed=$(( passed + 1 )); fi
}

status=0
trees=(debug)
[ "$quick" = 0 ] && trees+=(asan)
for tree in "${trees[@]}"; do
    echo "=== tests: $tree ==="
    start=$SECONDS
    exclude=()
    [ "$quick" = 1 ] && exclude=(-LE alsa)
    ctest --test-dir "build/$tree" --output-on-failure --no-tests=error -j 2 "${exclude[@]}" 2>&1 \
        | tee "$logs/$tree.log" || status=1
    took "tests: $tree" "$start"
    count "$tree" "$logs/$tree.log"
done

if [ "$quick" = 0 ]; then
    # The Windows programs, built here with MinGW-w64, and their tests under Wine on the
    # same display (scripts/windows.sh says more).
    echo "=== tests: windows ==="
    start=$SECONDS
    scripts/windows.sh test 2>&1 | tee "$logs/windows.log" || status=1
    took "tests: windows (build and run)" "$start"
    count "windows" "$logs/windows.log"
    grep -q '^passed: the installer' "$logs/windows.log" \
        || { failed=$(( failed + 1 )); failures+=("the installer's check did not pass or did not run (see $logs/windows.log)"); }
fi

[ "$failed" -gt 0 ] && status=1
for f in "${failures[@]}"; do echo "failed: $f"; done
echo "logs: build/test-logs/"
echo "tests: $passed passed, $failed failed"
exit $status
