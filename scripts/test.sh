#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the plain build, then the
# same tests built with AddressSanitizer and UndefinedBehaviorSanitizer. Tests that
# open windows run on a virtual X display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh
scripts/build.sh debug -DCMAKE_BUILD_TYPE=Debug
scripts/build.sh asan -DCMAKE_BUILD_TYPE=Debug -DZELPHORAN_SANITIZE=ON -DZELPHORAN_BUILD_BENCH=OFF

# A private X display for the windows of the tests.
display=":$(( 90 + RANDOM % 400 ))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
for tree in debug asan; do
    echo "=== tests: $tree ==="
    ctest --test-dir "build/$tree" --output-on-failure --no-tests=error -j 2 || status=1
done
exit $status
