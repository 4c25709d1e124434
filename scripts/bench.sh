#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds in Release and runs every benchmark program. Some open windows: they run on a
# virtual display when there is none.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh build test
scripts/build.sh release -DCMAKE_BUILD_TYPE=Release -DZELPHORAN_BUILD_TESTS=OFF

run=()
[ -n "${DISPLAY:-}" ] || run=(xvfb-run -a)
for bench in build/release/bin/bench_*; do
    echo "=== $(basename "$bench") ==="
    "${run[@]}" "$bench"
done

# The tool over Linux's own MIDI stack beside the virtual service, inside the virtual
# machine of scripts/alsa-vm.sh.
echo "=== real-midi-stack ==="
bench/real-midi-stack.sh build/release/bin
