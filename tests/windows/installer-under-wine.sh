#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer under Wine, in a Wine prefix of its own (made afresh, its Wine
# server ended at the end), for every user and then for the current user alone:
#   - a silent install: the files, the tool's --version and --demo get from the
#     installed folder and from a new terminal (PATH), the Start-menu link, the
#     "Installed apps" key and its values, the PATH entry;
#   - a newer installer over it: the same folder and key, the new DisplayVersion, the
#     person's state and settings backups kept, PATH not doubled; and neither it nor the
#     uninstaller touching the installation while the tool runs from it;
#   - a silent uninstall: no file, shortcut, key or PATH entry left, PATH otherwise as
#     it was, the backups kept; then again with /RemoveBackups: they go, a firmware file
#     the person put beside them stays;
#   - both installations at once: each uninstaller, started without a mode, removes its own.
# Prints the installer's size and the time of each silent install.
#   tests/windows/installer-under-wine.sh INSTALLER NEWER_INSTALLER NEWER_VERSION WORK_FOLDER
set -u
installer="$1"; newer="$2"; newer_version="$3"; work="$4"
root="$(cd "$(dirname "$0")/../.." && pwd)"
version="$(basename "$installer" | sed -n 's/^ZelphoranConnection-\(.*\)-setup\.exe$/\1/p')"

# A home of its own too: Wine links the prefix's Desktop and Documents to the home's.
export WINEPREFIX="$work/prefix" HOME="$work/home" WINEDEBUG=-all WINEARCH=win64
rm -rf "$WINEPREFIX" "$HOME"
mkdir -p "$HOME/Desktop"
mkdir -p "$work"
trap 'wineserver -k 2> /dev/null; true' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
wine() { "$root/scripts/wine-run.sh" "$@" 2> /dev/null | tr -d '\r'; }
unix() { wine winepath -u "$1"; }

echo "installer: $(basename "$installer"), $(( $(stat -c %s "$installer") / 1024 )) KB"
wine cmd /c exit > /dev/null

# A user PATH of the person's own, of the type and with the trailing ";" Windows lets
# people leave: it must come back exactly so.
user_path='C:\Tools;%USERPROFILE%\bin;'
wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$user_path" /f > /dev/null
machine_path="$(wine reg query 'HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment' /v Path)"

local_app_data="$(wine cmd /c 'echo %LOCALAPPDATA%')"
state="$(unix "$local_app_data\\Zelphoran")"
key_name='Software\Microsoft\Windows\CurrentVersion\Uninstall\ZelphoranConnection'

value() { # value ROOT VALUE_NAME: one value of the key, empty when there is none
    wine reg query "$1\\$key_name" /v "$2" | awk -v n="$2" '$1 == n { $1 = $2 = ""; sub (/^ +/, ""); print }'
}
path_of() { # the Path of the mode's Environment key, as stored
    wine reg query "$1" /v Path | awk '$1 == "Path" { $1 = $2 = ""; sub (/^ +/, ""); print }'
}

# The tool from a new terminal, found through PATH. Once in CI this failed in the mode for
# the current user while the registry held the entry (checked just after it), and it did not
# fail again in runs here: a second try tells such a passing fault of Wine's apart from an
# entry that is missing, and the first try's status and output are printed either way.
in_new_terminal() {
    local mode="$1" out status try first_try=""
    for try in 1 2; do
        out="$("$root/scripts/wine-run.sh" cmd /c zelphoran --version 2>&1)"
        status=$?
        out="${out//$'\r'/}"
        if grep -qx "zelphoran $version" <<< "$out"; then
            pass "$mode: zelphoran works in a new terminal${first_try:+ (at the second try; the first: $first_try)}"
            return
        fi
        first_try="status $status, printed \"$(head -c 300 <<< "$out" | tr '\n' ' ')\""
    done
    fail "$mode: zelphoran is not on PATH: $first_try; cmd's PATH: $(wine cmd /c 'echo %PATH%')"
}

check_mode() { # check_mode MODE ROOT FOLDER START_MENU ENVIRONMENT_KEY
    local mode="$1" hive="$2" folder="$3" start_menu="$4" environment="$5"
    local dir link before started took
    dir="$(unix "$folder")"
    link="$(unix "$start_menu")/Zelphoran Connection.lnk"
    before="$(path_of "$environment")"
    echo "=== $mode ==="

    started=$(date +%s%N)
    wine "$installer" /S "/$mode" > /dev/null
    took=$(( ($(date +%s%N) - started) / 1000000 ))
    echo "silent install ($mode): $took ms"

    for f in ZelphoranConnection.exe zelphoran.exe LICENSE.txt Uninstall.exe; do
        [ -f "$dir/$f" ] || fail "$mode: $f is not in $folder"
    done
    wine "$dir/zelphoran.exe" --version | grep -qx "zelphoran $version" \
        && pass "$mode: the installed tool says its version" || fail "$mode: zelphoran --version"
    [ "$(wine "$dir/zelphoran.exe" --demo get | grep -c '^[a-z-]*=')" = 9 ] \
        && pass "$mode: --demo get prints nine settings" || fail "$mode: --demo get"
    in_new_terminal "$mode"
    [ -f "$link" ] && pass "$mode: Start-menu link" || fail "$mode: no Start-menu link $link"

    local expected=(
        "DisplayName=Zelphoran Connection" "DisplayVersion=$version" "Publisher=Zelphoran"
        "DisplayIcon=$folder\\ZelphoranConnection.exe,0" "InstallLocation=$folder"
        "UninstallString=\"$folder\\Uninstall.exe\" /$mode"
        "QuietUninstallString=\"$folder\\Uninstall.exe\" /S /$mode"
        "NoModify=0x1" "NoRepair=0x1")
    local e got
    for e in "${expected[@]}"; do
        got="$(value "$hive" "${e%%=*}")"
        [ "$got" = "${e#*=}" ] || fail "$mode: ${e%%=*} is \"$got\", not \"${e#*=}\""
    done
    got="$(value "$hive" EstimatedSize)"
    [ $((got)) -gt 1000 ] || fail "$mode: EstimatedSize $got"
    pass "$mode: the \"Installed apps\" key"
    local added="$before;$folder"
    [ "${before: -1}" = ";" ] && added="$before$folder;"
    [ "$(path_of "$environment")" = "$added" ] \
        && pass "$mode: the folder at the end of PATH" || fail "$mode: PATH is \"$(path_of "$environment")\""

    # The person's state and a settings backup, and the maker's firmware file.
    mkdir -p "$state/backups"
    echo "ZELPHORAN-1" > "$state/instrument-port"
    printf '\360\000\000\000\367' > "$state/backups/settings-2026-01-01_10-00-00.syx"
    echo "firmware" > "$state/Zelphoran_Firmware_Release_V1.0.2.1.zfw"

    # While the tool runs from the folder, neither a newer installer nor the uninstaller
    # touches the installation: they end with status 2.
    "$root/scripts/wine-run.sh" "$dir/zelphoran.exe" --demo monitor > /dev/null 2>&1 &
    local monitor=$!
    for _ in $(seq 100); do grep -q 'Zelphoran Connection.zelphoran.exe' "/proc/$monitor/cmdline" 2> /dev/null && break; sleep 0.1; done
    sleep 1
    "$root/scripts/wine-run.sh" "$newer" /S > /dev/null 2>&1
    got=$?
    [ "$got" = 2 ] && [ "$(value "$hive" DisplayVersion)" = "$version" ] \
        && pass "$mode: a newer installer stops while the tool runs" || fail "$mode: a newer installer ran over the running tool (status $got)"
    # _?= keeps the uninstaller in place, so that its status is seen; Wine would quote it
    # as an argument, a batch file passes the line as it is.
    printf '@"%s\\Uninstall.exe" /S /%s _?=%s\r\n@exit /b %%ERRORLEVEL%%\r\n' "$folder" "$mode" "$folder" \
        > "$WINEPREFIX/drive_c/uninstall-in-place.cmd"
    "$root/scripts/wine-run.sh" cmd /c 'C:\uninstall-in-place.cmd' > /dev/null 2>&1
    got=$?
    [ "$got" = 2 ] && [ -f "$dir/zelphoran.exe" ] && [ -n "$(value "$hive" DisplayName)" ] \
        && pass "$mode: the uninstaller stops while the tool runs" || fail "$mode: the uninstaller ran while the tool runs (status $got)"
    kill "$monitor"
    wait "$monitor" 2> /dev/null

    started=$(date +%s%N)
    wine "$newer" /S > /dev/null
    took=$(( ($(date +%s%N) - started) / 1000000 ))
    echo "silent install over it, no mode given ($mode): $took ms"
    [ "$(value "$hive" DisplayVersion)" = "$newer_version" ] \
        && pass "$mode: the newer installer updated DisplayVersion" || fail "$mode: DisplayVersion after the newer installer"
    [ "$(value "$hive" InstallLocation)" = "$folder" ] || fail "$mode: the newer installer moved the folder"
    wine "$dir/zelphoran.exe" --version | grep -qx "zelphoran $version" || fail "$mode: the newer installer broke the tool"
    [ -f "$state/instrument-port" ] && [ -f "$state/backups/settings-2026-01-01_10-00-00.syx" ] \
        && pass "$mode: the newer installer kept state and backups" || fail "$mode: the newer installer lost state or backups"
    [ "$(path_of "$environment" | tr ';' '\n' | grep -cxF "$folder")" = 1 ] || fail "$mode: PATH names the folder twice"

    wine "$dir/Uninstall.exe" /S "/$mode" > /dev/null
    wineserver -w   # the uninstaller runs on from a copy of itself
    [ -z "$(ls -A "$dir" 2> /dev/null)" ] && pass "$mode: no file left in the folder" \
        || fail "$mode: left in the folder: $(ls -A "$dir" | tr '\n' ' ')"
    [ -e "$dir" ] && fail "$mode: the folder is still there"
    [ -e "$link" ] && fail "$mode: the Start-menu link is still there"
    wine reg query "$hive\\$key_name" | grep -q ZelphoranConnection && fail "$mode: the key is still there"
    [ "$(path_of "$environment")" = "$before" ] && pass "$mode: PATH as it was before" \
        || fail "$mode: PATH is \"$(path_of "$environment")\", was \"$before\""
    [ -f "$state/instrument-port" ] && [ -f "$state/backups/settings-2026-01-01_10-00-00.syx" ] \
        && pass "$mode: the uninstaller kept state and backups" || fail "$mode: the uninstaller removed state or backups"

    wine "$installer" /S "/$mode" > /dev/null
    wine "$dir/Uninstall.exe" /S "/$mode" /RemoveBackups > /dev/null
    wineserver -w
    [ ! -e "$state/instrument-port" ] && [ ! -e "$state/backups" ] \
        && pass "$mode: /RemoveBackups removed state and backups" || fail "$mode: /RemoveBackups left them"
    [ -f "$state/Zelphoran_Firmware_Release_V1.0.2.1.zfw" ] || fail "$mode: /RemoveBackups removed the firmware file"
    [ -e "$dir" ] && fail "$mode: the folder is back after the second uninstall"
    rm -rf "$state"
}

machine_env='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
check_mode AllUsers HKLM 'C:\Program Files\Zelphoran Connection' \
    'C:\ProgramData\Microsoft\Windows\Start Menu\Programs' "$machine_env"
check_mode CurrentUser HKCU "$local_app_data\\Programs\\Zelphoran Connection" \
    "$(wine cmd /c 'echo %APPDATA%')\\Microsoft\\Windows\\Start Menu\\Programs" 'HKCU\Environment'

[ "$(path_of 'HKCU\Environment')" = "$user_path" ] || fail "the user's PATH changed"

# Both at once: an uninstaller started by hand, without a mode, removes its own.
echo "=== for every user and for the current user at once ==="
machine_dir="$(unix 'C:\Program Files\Zelphoran Connection')"
user_dir="$(unix "$local_app_data\\Programs\\Zelphoran Connection")"
wine "$installer" /S /AllUsers > /dev/null
wine "$installer" /S /CurrentUser /NoPath /DesktopShortcut > /dev/null
desktop="$(unix "$(wine cmd /c 'echo %USERPROFILE%')\\Desktop")/Zelphoran Connection.lnk"
[ -f "$desktop" ] && pass "/DesktopShortcut: a desktop shortcut" || fail "/DesktopShortcut: no $desktop"
[ "$(path_of 'HKCU\Environment')" = "$user_path" ] && pass "/NoPath: PATH left alone" || fail "/NoPath: PATH changed"
wine "$installer" /S /CurrentUser > /dev/null
[ -f "$desktop" ] && [ "$(path_of 'HKCU\Environment')" = "$user_path" ] \
    && pass "an install over it keeps the earlier choices" || fail "an install over it lost the earlier choices"
for first in user machine; do
    if [ "$first" = user ]; then gone="$user_dir" hive=HKCU kept="$machine_dir" other=HKLM
    else gone="$machine_dir" hive=HKLM kept="" other=""; fi
    wine "$gone/Uninstall.exe" /S > /dev/null
    wineserver -w
    [ ! -e "$gone" ] && [ -z "$(value "$hive" DisplayName)" ] \
        && pass "the uninstaller of the $first installation removed it" || fail "the uninstaller of the $first installation did not remove it"
    [ "$first" = user ] && [ -e "$desktop" ] && fail "the desktop shortcut is still there"
    if [ -n "$kept" ]; then
        [ -f "$kept/zelphoran.exe" ] && [ -n "$(value "$other" DisplayName)" ] \
            && pass "and left the machine's" || fail "the uninstaller of the $first installation removed the machine's"
    fi
done

# A PATH longer than the installer's strings hold (1023 characters), and one that the
# folder would make too long, are left exactly as they are, by install and uninstall.
echo "=== a long PATH ==="
for length in 1100 990; do
    long="C:\Tools"
    while [ ${#long} -lt "$length" ]; do long="$long;C:\\Tools\\$(( ${#long} ))"; done
    wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$long" /f > /dev/null
    wine "$installer" /S /CurrentUser > /dev/null
    [ "$(path_of 'HKCU\Environment')" = "$long" ] || fail "a PATH of ${#long} characters was changed by the installer"
    [ -f "$(unix "$local_app_data\\Programs\\Zelphoran Connection")/zelphoran.exe" ] || fail "no install with a long PATH"
    wine "$(unix "$local_app_data\\Programs\\Zelphoran Connection")/Uninstall.exe" /S /CurrentUser > /dev/null
    wineserver -w
    [ "$(path_of 'HKCU\Environment')" = "$long" ] && pass "a PATH of ${#long} characters left as it was" \
        || fail "a PATH of ${#long} characters was changed by the uninstaller"
done
[ "$(wine reg query "$machine_env" /v Path)" = "$machine_path" ] || fail "the machine's PATH changed"

wineserver -k 2> /dev/null
if [ "$failures" -gt 0 ]; then
    echo "FAILED: $failures checks of the installer"
    exit 1
fi
rm -rf "$WINEPREFIX" "$HOME"
echo "passed: the installer for every user and for the current user under Wine"
