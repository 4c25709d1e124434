#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The tool's `--demo get` as a Windows program under Wine beside the Linux program, in
# one run: the median of N runs of each, their ratio, and Wine's own start cost, told
# apart as the same program doing next to nothing (`--version`: the same size, the same
# start-up, no MIDI and no instrument).
#   bench/windows-vs-linux.sh [RUNS]   (after scripts/build.sh debug and scripts/windows.sh)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-15}"
linux="$root/build/debug/bin/zelphoran"
windows="$root/build/windows/bin/zelphoran.exe"
state="$(mktemp -d)"
trap 'rm -rf "$state"' EXIT
export XDG_STATE_HOME="$state/linux" WINEPREFIX="${WINEPREFIX:-$root/build/windows/wine}" WINEDEBUG=-all
wineserver -p 120 2>/dev/null || true
"$root/scripts/wine-run.sh" "$windows" --version > /dev/null 2>&1 || true   # the prefix, made once

median() {   # median COMMAND...: seconds, the median of $runs runs
    local times=()
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s.%N)
        "$@" > /dev/null 2>&1
        end=$(date +%s.%N)
        times+=("$(echo "$end - $start" | bc)")
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

linux_get=$(median "$linux" --demo get)
linux_empty=$(median "$linux" --version)
wine_get=$(median "$root/scripts/wine-run.sh" "$windows" --demo get)
wine_empty=$(median "$root/scripts/wine-run.sh" "$windows" --version)

printf 'runs each: %s (median)\n' "$runs"
printf '%-34s %8s s\n' "Linux   zelphoran --demo get" "$linux_get" "Linux   zelphoran --version" "$linux_empty" \
       "Wine    zelphoran.exe --demo get" "$wine_get" "Wine    zelphoran.exe --version" "$wine_empty"
printf 'ratio (Wine / Linux), get:                      %.1f\n' "$(echo "$wine_get / $linux_get" | bc -l)"
printf "Wine's own start cost (--version, Wine - Linux): %.3f s\n" "$(echo "$wine_empty - $linux_empty" | bc -l)"
printf 'get without the start cost (Wine / Linux):       %.1f\n' \
       "$(echo "($wine_get - $wine_empty) / ($linux_get - $linux_empty)" | bc -l)"
