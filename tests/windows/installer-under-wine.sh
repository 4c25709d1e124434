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
#   - the registered quiet uninstall: it waits for its result (status 2, and nothing
#     removed, while the tool runs; status 0 with the programs and the key gone once it
#     returns), then no file, shortcut, key or PATH entry left, PATH otherwise as it was,
#     the backups kept; then again with /RemoveBackups: they go, and so does every file
#     the programs keep beside them (the demo's state and lock, the remembered choices, a
#     file left half-written), while a firmware file and a folder the person put there stay;
#   - /D= in both modes, a folder with a space in its name, and over an earlier
#     installation, which moves there (the old folder and PATH entry gone);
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

class_value() { # class_value KEY [VALUE_NAME]: the value's type and data (the key's own without a name), empty when none
    local name="${2:-(Default)}" option=(/ve)
    [ $# -gt 1 ] && option=(/v "$2")
    wine reg query "$1" "${option[@]}" 2> /dev/null \
        | awk -v n="$name" '$1 == n { $1 = ""; sub (/^ +/, ""); sub (/ +$/, ""); print }'
}
value() { # value ROOT VALUE_NAME: one value of the key, empty when there is none
    wine reg query "$1\\$key_name" /v "$2" | awk -v n="$2" '$1 == n { $1 = $2 = ""; sub (/^ +/, ""); print }'
}
path_of() { # the Path of the mode's Environment key, as stored
    wine reg query "$1" /v Path | awk '$1 == "Path" { $1 = $2 = ""; sub (/^ +/, ""); print }'
}

# A command line run as it stands, which a batch file passes on (Wine's own start would
# quote an argument with a space, and NSIS reads /D= and _?= only unquoted): its status.
run_line() { # run_line COMMAND_LINE
    printf '@%s\r\n@exit /b %%ERRORLEVEL%%\r\n' "$1" > "$WINEPREFIX/drive_c/command-line.cmd"
    "$root/scripts/wine-run.sh" cmd /c 'C:\command-line.cmd' > /dev/null 2>&1
}

# The registered quiet uninstall, run as Windows runs it: its status.
quiet_uninstall() { # quiet_uninstall ROOT
    local command
    command="$(value "$1" QuietUninstallString)"
    [ -n "$command" ] || { echo "no QuietUninstallString under $1" >&2; return 99; }
    run_line "$command"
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
        "QuietUninstallString=\"$folder\\Uninstall.exe\" /S /$mode _?=$folder"
        "NoModify=0x1" "NoRepair=0x1")
    local e got
    for e in "${expected[@]}"; do
        got="$(value "$hive" "${e%%=*}")"
        [ "$got" = "${e#*=}" ] || fail "$mode: ${e%%=*} is \"$got\", not \"${e#*=}\""
    done
    got="$(value "$hive" EstimatedSize)"
    [ $((got)) -gt 1000 ] || fail "$mode: EstimatedSize $got"
    pass "$mode: the \"Installed apps\" key"

    # "Open with" for .syx files, not as their default program.
    local classes="$hive\\Software\\Classes" open="\"$folder\\ZelphoranConnection.exe\" \"%1\""
    [ "$(class_value "$classes\\.syx\\OpenWithProgids" ZelphoranConnection.SysEx)" = "REG_NONE" ] \
        && [ "$(class_value "$classes\\ZelphoranConnection.SysEx\\shell\\open\\command")" = "REG_SZ $open" ] \
        && [ "$(class_value "$classes\\Applications\\ZelphoranConnection.exe\\shell\\open\\command")" = "REG_SZ $open" ] \
        && [ "$(class_value "$classes\\Applications\\ZelphoranConnection.exe\\SupportedTypes" .syx)" = "REG_SZ" ] \
        && [[ "$(class_value "$classes\\.syx")" =~ ^(|REG_SZ \(value\ not\ set\))$ ]] \
        && pass "$mode: the editor under \"Open with\" for .syx, not their default" \
        || fail "$mode: \"Open with\" for .syx: $(wine reg query "$classes\\.syx" /s | tr '\n' ' ') $(wine reg query "$classes\\ZelphoranConnection.SysEx" /s | tr '\n' ' ')"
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
    quiet_uninstall "$hive"
    got=$?
    [ "$got" = 2 ] && [ -f "$dir/zelphoran.exe" ] && [ -n "$(value "$hive" DisplayName)" ] \
        && pass "$mode: the quiet uninstall fails with status 2 while the tool runs" \
        || fail "$mode: the quiet uninstall ran while the tool runs (status $got)"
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

    # Another program's association of .syx, which the uninstall leaves as it is.
    local classes="$hive\\Software\\Classes"
    wine reg add "$classes\\.syx" /ve /d OtherEditor.syx /f > /dev/null
    wine reg add "$classes\\.syx\\OpenWithProgids" /v OtherEditor.syx /t REG_NONE /f > /dev/null

    # The quiet uninstall has done its work when it returns; a copy of it then removes
    # the uninstaller and the folder, which the Wine server's end waits for.
    quiet_uninstall "$hive"
    got=$?
    [ "$got" = 0 ] && [ ! -e "$dir/zelphoran.exe" ] && [ ! -e "$dir/ZelphoranConnection.exe" ] \
        && [ -z "$(value "$hive" DisplayName)" ] \
        && pass "$mode: the quiet uninstall returned 0 once it had removed the programs and the key" \
        || fail "$mode: the quiet uninstall returned $got before its work was done ($(ls -A "$dir" 2> /dev/null | tr '\n' ' '))"
    wineserver -w
    [ -z "$(ls -A "$dir" 2> /dev/null)" ] && pass "$mode: no file left in the folder" \
        || fail "$mode: left in the folder: $(ls -A "$dir" | tr '\n' ' ')"
    [ -e "$dir" ] && fail "$mode: the folder is still there"
    [ -e "$link" ] && fail "$mode: the Start-menu link is still there"
    wine reg query "$hive\\$key_name" | grep -q ZelphoranConnection && fail "$mode: the key is still there"
    local left="" key
    for key in ZelphoranConnection.SysEx Applications\\ZelphoranConnection.exe; do
        "$root/scripts/wine-run.sh" reg query "$classes\\$key" > /dev/null 2>&1 && left="$left $key"
    done
    [ -n "$(class_value "$classes\\.syx\\OpenWithProgids" ZelphoranConnection.SysEx)" ] && left="$left OpenWithProgids"
    [ -z "$left" ] && [ "$(class_value "$classes\\.syx")" = "REG_SZ OtherEditor.syx" ] \
        && [[ "$(class_value "$classes\\.syx\\OpenWithProgids" OtherEditor.syx)" == REG_NONE* ]] \
        && pass "$mode: \"Open with\" for .syx gone, another program's association kept" \
        || fail "$mode: the uninstall left \"Open with\" for .syx ($left) or changed another program's: $(wine reg query "$classes\\.syx" /s | tr '\n' ' ')"
    wine reg delete "$classes\\.syx" /f > /dev/null
    [ "$(path_of "$environment")" = "$before" ] && pass "$mode: PATH as it was before" \
        || fail "$mode: PATH is \"$(path_of "$environment")\", was \"$before\""
    [ -f "$state/instrument-port" ] && [ -f "$state/backups/settings-2026-01-01_10-00-00.syx" ] \
        && pass "$mode: the uninstaller kept state and backups" || fail "$mode: the uninstaller removed state or backups"

    # Every file the programs keep: the demo's state and its lock (the tool's --demo run
    # leaves both), the remembered choices, a file a crash left half-written. Beside
    # them, what is the person's: the firmware file and a folder of their own.
    wine "$installer" /S "/$mode" > /dev/null
    wine "$dir/zelphoran.exe" --demo get > /dev/null
    [ -f "$state/demo-instrument.json" ] && [ -f "$state/demo-instrument.json.lock" ] \
        || fail "$mode: the tool's --demo run left no state and lock in $state"
    for f in firmware-file settings-folder .instrument-port_temp1a2b3c4d .demo-instrument.json.0badf00d; do
        echo "C:\\somewhere" > "$state/$f"
    done
    mkdir -p "$state/My firmware"
    echo "older firmware" > "$state/My firmware/Zelphoran_Firmware_Release_V1.0.1.0.zfw"
    wine "$dir/Uninstall.exe" /S "/$mode" /RemoveBackups > /dev/null
    wineserver -w
    [ "$(ls -A "$state" | tr '\n' '|')" = "My firmware|Zelphoran_Firmware_Release_V1.0.2.1.zfw|" ] \
        && pass "$mode: /RemoveBackups removed every file of the programs', the person's firmware files stayed" \
        || fail "$mode: after /RemoveBackups $state holds: $(ls -A "$state" | tr '\n' ' ')"
    [ -f "$state/My firmware/Zelphoran_Firmware_Release_V1.0.1.0.zfw" ] || fail "$mode: /RemoveBackups went into the person's folder"
    "$root/scripts/wine-run.sh" reg query "$classes\\.syx" > /dev/null 2>&1 \
        && fail "$mode: the uninstall left the .syx key that the install made" || pass "$mode: the .syx key that the install made is gone"
    [ -e "$dir" ] && fail "$mode: the folder is back after the second uninstall"

    # With nothing of the person's there, the folder goes too.
    rm -rf "$state/My firmware" "$state/Zelphoran_Firmware_Release_V1.0.2.1.zfw"
    wine "$installer" /S "/$mode" > /dev/null
    wine "$dir/zelphoran.exe" --demo get > /dev/null
    wine "$dir/Uninstall.exe" /S "/$mode" /RemoveBackups > /dev/null
    wineserver -w
    [ ! -e "$state" ] && pass "$mode: /RemoveBackups removed $state" || fail "$mode: /RemoveBackups left $state: $(ls -A "$state" | tr '\n' ' ')"
    rm -rf "$state"
}

machine_env='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
check_mode AllUsers HKLM 'C:\Program Files\Zelphoran Connection' \
    'C:\ProgramData\Microsoft\Windows\Start Menu\Programs' "$machine_env"
check_mode CurrentUser HKCU "$local_app_data\\Programs\\Zelphoran Connection" \
    "$(wine cmd /c 'echo %APPDATA%')\\Microsoft\\Windows\\Start Menu\\Programs" 'HKCU\Environment'

[ "$(path_of 'HKCU\Environment')" = "$user_path" ] || fail "the user's PATH changed"

# /D= in each mode, into a folder of the person's choice (a space in its name, and not
# the mode's own folder); then over that installation into another folder, which the
# installation moves to.
echo "=== /D= ==="
check_given_folder() { # check_given_folder MODE ROOT ENVIRONMENT_KEY DEFAULT_FOLDER
    local mode="$1" hive="$2" environment="$3" default="$4" given='C:\Synth Tools\Zelphoran' moved='C:\Zelphoran elsewhere'
    local before dir
    before="$(path_of "$environment")"
    run_line "\"$(wine winepath -w "$installer")\" /S /$mode /D=$given"
    dir="$(unix "$given")"
    [ -f "$dir/ZelphoranConnection.exe" ] && [ -f "$dir/zelphoran.exe" ] && [ ! -e "$(unix "$default")" ] \
        && [ "$(value "$hive" InstallLocation)" = "$given" ] \
        && [ "$(path_of "$environment" | tr ';' '\n' | grep -cxF "$given")" = 1 ] \
        && pass "$mode: /D= installs into $given" \
        || fail "$mode: /D= was not honoured (InstallLocation \"$(value "$hive" InstallLocation)\", $(ls "$dir" 2>&1 | tr '\n' ' '))"
    wine "$dir/zelphoran.exe" --version | grep -qx "zelphoran $version" || fail "$mode: the tool in $given"

    run_line "\"$(wine winepath -w "$newer")\" /S /$mode /D=$moved"
    wineserver -w
    [ -f "$(unix "$moved")/zelphoran.exe" ] && [ ! -e "$dir" ] && [ "$(value "$hive" InstallLocation)" = "$moved" ] \
        && [ "$(path_of "$environment" | tr ';' '\n' | grep -cxF "$moved")" = 1 ] \
        && [ "$(path_of "$environment" | tr ';' '\n' | grep -cxF "$given")" = 0 ] \
        && pass "$mode: a newer installer with /D= moved the installation" \
        || fail "$mode: the move to $moved: $(ls -A "$dir" 2>&1 | tr '\n' ' '); InstallLocation \"$(value "$hive" InstallLocation)\"; PATH \"$(path_of "$environment")\""

    quiet_uninstall "$hive"
    got=$?
    wineserver -w
    [ "$got" = 0 ] && [ ! -e "$(unix "$moved")" ] && [ -z "$(value "$hive" DisplayName)" ] \
        && [ "$(path_of "$environment")" = "$before" ] \
        && pass "$mode: the quiet uninstall removed the moved installation" \
        || fail "$mode: after the quiet uninstall (status $got): $(ls -A "$(unix "$moved")" 2>&1 | tr '\n' ' '); PATH \"$(path_of "$environment")\""
    rmdir "$(unix 'C:\Synth Tools')" 2> /dev/null
}
check_given_folder AllUsers HKLM "$machine_env" 'C:\Program Files\Zelphoran Connection'
check_given_folder CurrentUser HKCU 'HKCU\Environment' "$local_app_data\\Programs\\Zelphoran Connection"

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
