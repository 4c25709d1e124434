#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows programs over a real MIDI stack. Wine's MIDI driver speaks to ALSA's
# sequencer, so inside the machine of scripts/alsa-vm.sh the tool and the editor, built
# for Windows and run under Wine, reach zelphoran-instrument behind the virtual raw-MIDI
# card through Windows' own MIDI service (WinMM), as they would reach a USB instrument:
#
#   tests/windows/wine-alsa.sh LINUX_REAL_STACK_TESTS WINDOWS_PROGRAMS_FOLDER [TEST OPTIONS...]
#
# The real-stack test program (a Linux program: it starts the instrument and watches it)
# runs there with ZELPHORAN_WINDOWS_PROGRAMS set, so that the programs it tests are the
# Windows ones.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tests="${1:?usage: wine-alsa.sh LINUX_REAL_STACK_TESTS WINDOWS_PROGRAMS_FOLDER [TEST OPTIONS...]}"
windows="${2:?the folder of the Windows programs}"
shift 2

say() { echo "wine-alsa: $*"; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
seconds_since() { local ms=$(( $(now_ms) - $1 )); printf '%d.%d' $(( ms / 1000 )) $(( ms % 1000 / 100 )); }

if [ "${ZELPHORAN_WINE_ALSA_GUEST:-}" != 1 ]; then
    # The Wine prefix is made here, once, where Wine starts in seconds (in the machine,
    # under software emulation, making one takes minutes). Its own, so that no other
    # test's server holds it.
    export WINEPREFIX="$root/build/windows/wine-vm"
    "$root/scripts/wine-run.sh" cmd /c exit > /dev/null 2>&1 || true
    wineserver -w || true
    ZELPHORAN_WINE_ALSA_GUEST=1 exec "$root/scripts/alsa-vm.sh" --timeout 2400 "$0" "$tests" "$windows" "$@"
fi

# Inside the machine. Wine's server makes its socket in TMPDIR, and a socket cannot live
# on the share that holds this computer's files (bind: "No such device or address"):
# TMPDIR is the machine's own memory.
export TMPDIR=/dev/shm
# Nor can Wine map a Windows program from the share (its pages read as zeros, and the
# program dies at its first instruction there): the programs are copied into memory.
programs="$(mktemp -d)"
cp "$windows/zelphoran.exe" "$windows/ZelphoranConnection.exe" "$windows"/*.zfw "$programs/"
export ZELPHORAN_WINDOWS_PROGRAMS="$programs"

source "$root/scripts/virtual-display.sh"
trap 'wineserver -k 2> /dev/null || true; stop_virtual_display' EXIT
start_virtual_display

# One server for the whole run, and one Windows process that lives as long: without it
# Wine ends its service processes whenever a program ends, and starts them again with
# the next one (about 35 s each time under the machine's emulation).
wineserver -p
start=$(now_ms)
(sleep 100000 | "$root/scripts/wine-run.sh" cmd /k > /dev/null 2>&1) &
keeper=$!
"$root/scripts/wine-run.sh" cmd /c exit > /dev/null 2>&1
say "Wine's first start in the machine took $(seconds_since "$start") s"
start=$(now_ms)
"$root/scripts/wine-run.sh" cmd /c exit > /dev/null 2>&1
say "a later start takes $(seconds_since "$start") s"

status=0
"$tests" "$@" || status=$?

pkill -P "$keeper" 2> /dev/null || true
exit $status
