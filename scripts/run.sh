#!/usr/bin/env bash
# Installs what is needed, builds, and starts the editor. Without a real instrument
# it starts the demo program: the editor wired to the simulated Zelphoran.
# Pass --real to start the application itself, which looks for a real instrument.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh
scripts/build.sh debug -DCMAKE_BUILD_TYPE=Debug

program="build/debug/bin/ZelphoranDemo"
if [ "${1:-}" = "--real" ]; then
    shift
    program="build/debug/bin/ZelphoranConnection"
fi
[ -x "$program" ] || program="build/debug/bin/zelphoran_probe"

if [ -z "${DISPLAY:-}" ]; then
    echo "No display: running on a virtual one (xvfb-run)."
    exec xvfb-run -a "$program" "$@"
fi
exec "$program" "$@"
