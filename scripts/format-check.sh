#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the C++ lines a change touches are formatted as .clang-format says:
#
#   scripts/format-check.sh [BASE]    the lines changed since BASE (a commit), in src/,
#                                     tests/, bench/, tools/ and demo/
#
# Without BASE it takes the commit named in .ci/format-base: every line changed since
# the check came in is checked, lines nobody touched since are left as they are.
# `git clang-format BASE` formats those lines in place. Ends with status 1, showing the
# changes clang-format would make, when any is not formatted.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/setup.sh format

base="${1:-$(tr -d '[:space:]' < .ci/format-base)}"
if ! git rev-parse --quiet --verify "$base^{commit}" > /dev/null; then
    echo "format-check: no commit $base here (a shallow clone?)" >&2
    exit 2
fi

# git clang-format formats the working tree; the check runs it on a copy of the index.
diff="$(git clang-format --binary "$(command -v clang-format)" --diff --extensions cpp,h "$base" \
        -- src tests bench tools demo 2>&1 || true)"
case "$diff" in
    ""|"no modified files to format"|"clang-format did not modify any files")
        echo "format-check: every line changed since ${base:0:12} is formatted"
        exit 0 ;;
esac
echo "$diff"
echo "format-check: the lines above are not formatted as .clang-format says; \`git clang-format ${base:0:12}\` formats them" >&2
exit 1
