#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The tool over Linux's own MIDI stack (the kernel's sequencer, zelphoran-instrument behind
# a virtual raw-MIDI card) beside the same over the program's virtual MIDI service
# (--demo), in the same run of the same machine: `detect`, `get` (the search and the nine
# reads), the reads alone and a whole `update`, each as the median of
# several runs, and their ratios; then what the search spends on the "Midi Through"
# port: `detect` with it and, snd-seq-dummy taken out, without it. The nine reads alone are timed in one process
# (real_stack_nine_reads, 20 rounds each way): the search before a `get` varies by more
# than they take. Emulation slows every absolute figure: the ratios are
# the result.
#
#   bench/real-midi-stack.sh [BIN_FOLDER]     (default build/release/bin)
#
# Outside the virtual machine it starts itself inside one (scripts/alsa-vm.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(cd "${1:-$root/build/release/bin}" && pwd)"
runs="${ZELPHORAN_BENCH_RUNS:-5}"

if ! [ -e /dev/snd/midiC0D0 ]; then
    exec "$root/scripts/alsa-vm.sh" --timeout 1500 "$0" "$bin"
fi

work="$(mktemp -d)"
instrument_pid=""
cleanup()
{
    if [ -n "$instrument_pid" ]; then kill "$instrument_pid" 2> /dev/null || true; wait "$instrument_pid" 2> /dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

now() { date +%s.%N; }

# Seconds of one run of the tool, which must succeed.
time_tool()
{
    local start end
    start="$(now)"
    "$bin/zelphoran" "$@" > "$work/tool.out" 2> "$work/tool.err" || { cat "$work/tool.err" >&2; exit 1; }
    end="$(now)"
    minus "$end" "$start"
}

minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f\n", a - b }'; }

median()
{
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The median of $runs runs of one command line.
measure()
{
    local i
    for ((i = 0; i < runs; i++)); do time_tool "$@"; done | median
}

start_instrument()
{
    "$bin/zelphoran-instrument" --rawmidi hw:0,0 "$@" > "$work/instrument.log" 2>&1 &
    instrument_pid=$!
    local i
    for ((i = 0; i < 300; i++)); do
        grep -q '^ready: ' "$work/instrument.log" && return 0
        kill -0 "$instrument_pid" 2> /dev/null || break
        sleep 0.05
    done
    echo "zelphoran-instrument did not come up:" >&2
    cat "$work/instrument.log" >&2
    exit 1
}

stop_instrument()
{
    kill "$instrument_pid"
    wait "$instrument_pid" 2> /dev/null || true
    instrument_pid=""
}

export XDG_STATE_HOME="$work/state"

# Both instruments answer after 2 ms, as over USB, and reboot into their loader in 1 s.
start_instrument --answer-delay 2 --reboot-delay 1000
real_detect="$(measure detect)"
real_get="$(measure get)"
reads="$("$bin/real_stack_nine_reads" "VirMIDI 0-0" 2 20)"
read -r real_reads virtual_reads <<< "$reads"
stop_instrument
virtual_detect="$(measure --demo detect)"
virtual_get="$(measure --demo get)"

# One update each, from 1.0.0.9 (the demo's instrument starts there too).
start_instrument --answer-delay 2 --reboot-delay 1000 --firmware 1.0.0.9
real_update="$(time_tool update --yes)"
grep -q '^protocol violation' "$work/instrument.log" && { echo "the loader recorded a protocol violation" >&2; exit 1; }
stop_instrument
virtual_update="$(time_tool --demo update --yes)"

# What the search spends on Midi Through (snd-seq-dummy's port, present on most Linux
# computers, where the identity request comes straight back as an echo): detect with it,
# then without it, the module taken out of this throw-away machine (for good: this runs last).
# A difference of medians is a small figure between two large ones: three times the runs.
start_instrument --answer-delay 2
through_runs=$((runs * 3))
with_through="$(runs=$through_runs measure detect)"
through_ports="$(grep -c 'Midi Through' /proc/asound/seq/clients || true)"
without_through=""
if busybox rmmod snd_seq_dummy 2> /dev/null && ! grep -q 'Midi Through' /proc/asound/seq/clients; then
    without_through="$(runs=$through_runs measure detect)"
fi
stop_instrument

row()
{
    awk -v name="$1" -v r="$2" -v v="$3" \
        'BEGIN { ratio = (v > 0) ? sprintf ("%.2f", r / v) : "-"; printf "%-30s %9.3f s %9.3f s %7s\n", name, r, v, ratio }'
}
echo "over the real sequencer beside the virtual service, $runs runs each (median); one update"
printf "%-30s %11s %11s %7s\n" "" "real" "virtual" "ratio"
row "detect" "$real_detect" "$virtual_detect"
row "get (search + nine reads)" "$real_get" "$virtual_get"
row "the nine reads alone" "$real_reads" "$virtual_reads"
row "update (1756 packets)" "$real_update" "$virtual_update"

echo
if [ -n "$without_through" ]; then
    echo "the search's time on Midi Through: detect (median of $through_runs) with its port, without it, and the difference"
    awk -v w="$with_through" -v wo="$without_through" \
        'BEGIN { printf "%-30s %9.3f s %9.3f s %9.3f s\n", "detect, Midi Through there/not", w, wo, w - wo }'
else
    echo "the search's time on Midi Through: not measured (snd-seq-dummy could not be taken out; $through_ports lines name it)"
fi
