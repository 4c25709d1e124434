#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Unpacks the Debian package into a throw-away root and runs its programs from there:
#   tests/package/check-installed.sh build/package/zelphoran-connection_*.deb FIRMWARE.zfw
# FIRMWARE.zfw is a firmware file for the simulated instrument (the build's demo file).
set -euo pipefail
deb="$(realpath "$1")"
firmware="$(realpath "$2")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/root"
dpkg -x "$deb" "$root"
tool="$root/usr/bin/zelphoran"

# The runs keep their state and look for files in folders of their own.
export HOME="$work/home" XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data" XDG_DATA_DIRS="$work/system"
mkdir -p "$HOME"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# --- what the package holds: the two programs and their files, nothing of the tests,
# benchmarks, tools or demo.
expected="$(cat <<'LIST'
./usr/bin/zelphoran
./usr/bin/zelphoran-connection
./usr/share/applications/example.zelphoran.Connection.desktop
./usr/share/bash-completion/completions/zelphoran
./usr/share/doc/zelphoran-connection/changelog.gz
./usr/share/doc/zelphoran-connection/copyright
./usr/share/icons/hicolor/128x128/apps/example.zelphoran.Connection.png
./usr/share/icons/hicolor/16x16/apps/example.zelphoran.Connection.png
./usr/share/icons/hicolor/256x256/apps/example.zelphoran.Connection.png
./usr/share/icons/hicolor/32x32/apps/example.zelphoran.Connection.png
./usr/share/icons/hicolor/48x48/apps/example.zelphoran.Connection.png
./usr/share/icons/hicolor/512x512/apps/example.zelphoran.Connection.png
./usr/share/icons/hicolor/64x64/apps/example.zelphoran.Connection.png
./usr/share/man/man1/zelphoran-connection.1.gz
./usr/share/man/man1/zelphoran.1.gz
./usr/share/metainfo/example.zelphoran.Connection.metainfo.xml
./usr/share/mime/packages/example.zelphoran.Connection.xml
./usr/share/zsh/vendor-completions/_zelphoran
LIST
)"
actual="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | LC_ALL=C sort)"
if [ "$actual" = "$(LC_ALL=C sort <<< "$expected")" ]; then pass "the package holds exactly the expected files"
else fail "package contents differ:"; diff <(LC_ALL=C sort <<< "$expected") <(echo "$actual") || true; fi

for size in 16 32 48 64 128 256 512; do
    got="$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x${size}/apps/example.zelphoran.Connection.png" 2> /dev/null || true)"
    [ "$got" = "${size}x${size}" ] || fail "icon ${size}x${size} is $got"
done
pass "icons at their sizes"

dpkg-deb -f "$deb" Section | grep -qx sound && pass "Section: sound" || fail "Section is not sound"
dpkg-deb -f "$deb" Depends | grep -q 'libc6' && pass "Depends from the binaries: $(dpkg-deb -f "$deb" Depends)" \
    || fail "no library dependencies"
for program in zelphoran zelphoran-connection; do
    ! ldd "$root/usr/bin/$program" | grep -q "not found" || fail "$program: a library is not found"
done

# --- .syx files: their type, as the shared MIME database builds it from the package's
# file, and the menu entry offered for it, taking the file as its argument.
mime="$XDG_DATA_HOME/mime"   # in the search path, or update-mime-database says it is not
mkdir -p "$mime/packages"
cp "$root/usr/share/mime/packages/example.zelphoran.Connection.xml" "$mime/packages/"
update-mime-database "$mime" 2>&1 | grep . && fail "update-mime-database warns about the package's type"
desktop="$root/usr/share/applications/example.zelphoran.Connection.desktop"
type="$(sed -n 's/^MimeType=\(.*\);$/\1/p' "$desktop")"
[ -n "$type" ] && grep -qx "50:$type:\*\.syx" "$mime/globs2" && grep -q '^Exec=zelphoran-connection %f$' "$desktop" \
    && pass ".syx files are $type, offered to the editor with the file" \
    || fail ".syx: MimeType \"$type\", globs: $(grep -i syx "$mime/globs2" | tr '\n' ' '), $(grep ^Exec= "$desktop")"

# --- the tool runs from the unpacked root
out="$("$tool" --version 2>&1)" || fail "zelphoran --version ended with $?"
grep -q "^zelphoran [0-9]*\.[0-9]*\.[0-9]*$" <<< "$out" && grep -q "firmware 1.0.2.1" <<< "$out" \
    && pass "zelphoran --version: $(head -1 <<< "$out")" || fail "zelphoran --version printed: $out"

out="$("$tool" --demo get)" || fail "zelphoran --demo get ended with $?"
names="$(cut -d= -f1 <<< "$out" | LC_ALL=C sort | tr '\n' ' ')"
[ "$names" = "aftertouch-curve arp-hold audio-gate legato lfo-retrigger midi-in midi-out note-priority velocity-curve " ] \
    && pass "zelphoran --demo get prints the nine settings" || fail "zelphoran --demo get printed: $out"

# --- the man pages render with no warning
for page in zelphoran zelphoran-connection; do
    warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 > "$work/$page.txt")"
    if [ -n "$warnings" ]; then fail "man $page: $warnings"
    elif ! grep -q "^NAME" "$work/$page.txt"; then fail "man $page rendered nothing"
    else pass "man -l $page renders with no warning"; fi
done

# --- the bash completion loads and completes
complete_line() {
    bash --norc --noprofile -c 'source "$1" || exit 3; COMP_LINE="$2"; COMP_POINT=${#COMP_LINE}; _zelphoran; echo "${COMPREPLY[*]}"' \
        _ "$root/usr/share/bash-completion/completions/zelphoran" "$1"
}
while IFS='|' read -r line want; do
    got="$(complete_line "$line")"
    [ "$got" = "$want" ] && pass "completion of '$line'" || fail "completion of '$line': '$got', not '$want'"
done <<'CASES'
zelphoran get |midi-in midi-out audio-gate lfo-retrigger arp-hold note-priority legato velocity-curve aftertouch-curve
zelphoran |list detect get set backup restore update monitor version help
zelphoran --demo set arp|arp-hold=
zelphoran get --port midi|
zelphoran get --js|--json
zelphoran --port 2 g|get
zelphoran set midi-out=1|1 10 11 12 13 14 15 16
zelphoran set note-priority=|last low high
zelphoran --j|--json
CASES
# bash-completion finds it by the command's name in the data folders, as once installed.
loaded="$(XDG_DATA_DIRS="$root/usr/share" bash --norc --noprofile -c \
          'source /usr/share/bash-completion/bash_completion; __load_completion zelphoran; complete -p zelphoran' 2>&1)"
[ "$loaded" = "complete -F _zelphoran zelphoran" ] && pass "bash-completion loads it by the command's name" \
    || fail "bash-completion's loader: $loaded"
# zsh's compinit finds it in its folder of the function path and binds it to the command.
bound="$(zsh -f -c 'fpath=("$1" $fpath); autoload -Uz compinit; compinit -u -d "$2"; print -r -- $_comps[zelphoran]' \
         _ "$root/usr/share/zsh/vendor-completions" "$work/zcompdump" 2>&1)"
[ "$bound" = "_zelphoran" ] && pass "zsh's compinit binds _zelphoran to zelphoran" || fail "zsh completion: $bound"

# --- the firmware file: found in an XDG data folder; when none holds it, every folder named
got="$("$tool" --demo update 2>&1)" && fail "update without a firmware file succeeded" || status=$?
if [ "${status:-0}" -eq 2 ] && grep -qF "\"$root/usr/bin\"" <<< "$got" && grep -qF "\"$XDG_DATA_HOME/zelphoran\"" <<< "$got" \
   && grep -qF "\"$XDG_DATA_DIRS/zelphoran\"" <<< "$got"; then
    pass "no firmware file: the message names every folder"
else
    fail "no firmware file (status ${status:-0}): $got"
fi

mkdir -p "$XDG_DATA_HOME/zelphoran"
cp "$firmware" "$XDG_DATA_HOME/zelphoran/$(basename "$firmware")"
if got="$("$tool" --demo update --yes 2>&1)" && grep -q "The Zelphoran runs firmware 1.0.2.1" <<< "$got"; then
    pass "the firmware file is found in \$XDG_DATA_HOME/zelphoran"
else
    fail "update with the firmware file in \$XDG_DATA_HOME/zelphoran: $got"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) of the installed package failed"
    exit 1
fi
echo "The installed package passed every check."
