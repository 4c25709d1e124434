#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets of tests/fuzz with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in a build tree of their own (build/fuzz), then runs each
# for SECONDS (default 60) from its seed corpus in the tree:
#   scripts/fuzz.sh [SECONDS]
# New inputs go to build/fuzz/corpus/<target>, a broken promise or a crash to
# build/fuzz/artifacts/; the run stops at the first target that fails, which prints
# the command that repeats it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
seconds="${1:-60}"
targets=(fuzz_midi_input fuzz_firmware_file fuzz_settings_file fuzz_message_decoder fuzz_demo_state)

# Debian's clang and its runtime (libFuzzer and the sanitizers' libraries).
scripts/setup.sh build fuzz

# -O1 with line tables only, as fuzzing builds commonly are: quick to compile (JUCE is
# compiled here too), and every report still names its file and line.
CC=clang CXX=clang++ ZELPHORAN_TARGETS="${targets[*]}" \
    scripts/build.sh fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELPHORAN_FUZZ=ON \
                          "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
                          -DZELPHORAN_BUILD_TESTS=OFF -DZELPHORAN_BUILD_BENCH=OFF

out="$root/build/fuzz"
mkdir -p "$out/artifacts"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

for t in "${targets[@]}"; do
    seeds="$root/tests/fuzz/corpus/$t"
    work="$out/corpus/$t"
    mkdir -p "$work"
    echo "=== $t: ${seconds} s ==="
    log="$out/$t.log"
    if ! "$out/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
                        -print_final_stats=1 -artifact_prefix="$out/artifacts/$t-" \
                        "$work" "$seeds" > "$log" 2>&1; then
        tail -n 60 "$log"
        echo "$t FAILED; repeat with: $out/fuzz/$t $out/artifacts/$t-<file>"
        exit 1
    fi
    # The last status line (inputs run, coverage) and the final counts.
    grep -E '^#[0-9]+' "$log" | tail -n 1
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" | tr '\n' ' '
    echo
    echo "corpus: $(ls "$work" | wc -l) inputs in $work"
done
echo "fuzz: ${#targets[@]} passed, 0 failed"
