#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds one build tree: scripts/build.sh NAME [cmake options...]
# The compiler cache lives in the user's cache folder (~/.cache/zelphoran/ccache, or
# ZELPHORAN_CCACHE_DIR), where CI systems keep theirs between runs: a second build is
# quick, also in a fresh clone.
# ZELPHORAN_TARGETS="a b" builds only those targets (and what they need).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
name="$1"; shift

export CCACHE_DIR="${ZELPHORAN_CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/zelphoran/ccache}"
# Paths below the clone are hashed relative to it: two clones share their objects.
export CCACHE_BASEDIR="$root"
export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE=5G
# Debug information names the build folder; leave it out of the hash so that the
# build trees share their objects.
export CCACHE_NOHASHDIR=1

cmake -S "$root" -B "$root/build/$name" \
      -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" > /dev/null
targets=()
for t in ${ZELPHORAN_TARGETS:-}; do targets+=(--target "$t"); done
# JUCE names every generated file of the embedded pictures on one line: the line says
# what is made instead.
cmake --build "$root/build/$name" -j "$(nproc)" "${targets[@]}" 2>&1 \
    | sed -u -E 's#^(\[ *[0-9]+%\] Generating) juce_binarydata_([a-z_]+)/.*#\1 the embedded pictures (\2)#'
