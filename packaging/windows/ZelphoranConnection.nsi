; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer of Zelphoran Connection (the editor and the zelphoran tool),
; made by `scripts/windows.sh package` with NSIS:
;   makensis -DPROJECT_VERSION=1.0.0 -DSTAGE=folder -DSOURCE=repository -DOUTDIR=folder
;            [-DVERSION=x.y.z] ZelphoranConnection.nsi
; STAGE holds ZelphoranConnection.exe, zelphoran.exe and LICENSE.txt. VERSION, when
; given, is used instead of the project's version.
;
; For every user (Program Files, asks for elevation) or for the current user alone
; (%LOCALAPPDATA%\Programs, no elevation), on the first page or with /AllUsers and
; /CurrentUser. Other switches: /S (silent), /NoPath, /DesktopShortcut, /D=folder (last),
; in either mode and over an earlier installation, which then moves there.
; The uninstaller: /S, /AllUsers or /CurrentUser, /RemoveBackups. The registered quiet
; uninstall runs it in its folder (_?=), so that whoever runs it gets its status.

; A 64-bit installer for 64-bit programs: it runs where they run (and under a 64-bit-only Wine).
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!ifndef VERSION
    !define VERSION "${PROJECT_VERSION}"
!endif

!define PRODUCT "Zelphoran Connection"
!define PUBLISHER "Zelphoran"
!define EDITOR "ZelphoranConnection.exe"
!define TOOL "zelphoran.exe"
!define UNINSTALLER "Uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZelphoranConnection"
; .syx files (settings files among them) open with the editor from "Open with", which is
; not made their default program.
!define SYSEX_PROGID "ZelphoranConnection.SysEx"
!define CLASSES "Software\Classes"
!define ICON "${SOURCE}\resources\icons\windows\example.zelphoran.Connection.ico"

Name "${PRODUCT}"
OutFile "${OUTDIR}\ZelphoranConnection-${VERSION}-setup.exe"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "GPL-3.0-or-later"

; Elevation is asked for when the person can give it; a person who cannot installs for
; themself alone.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
; An earlier installation is found by its key: the same folder, and the same mode
; when it was for the current user alone.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODEPAGE_SHOWUSERNAME
; After each choice of mode: a folder given with /D= stays the folder.
!define MULTIUSER_INSTALLMODE_FUNCTION GivenFolderKept
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh
!include "path-entry.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; The firmware file is the maker's: the programs find it where the person puts it.
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_TEXT "${PRODUCT} is installed.$\r$\n$\r$\nFirmware updates need the maker's file $\"${FIRMWARE_FILE}$\", which is not included: put it in %PROGRAMDATA%\Zelphoran (for every user), in %LOCALAPPDATA%\Zelphoran (for you) or beside the programs."
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EDITOR}"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_TEXT_TOP "Your settings backups, the editor's remembered choices (port, folders) and the demo's instrument are in %LOCALAPPDATA%\Zelphoran. They stay unless you tick them below; a firmware file there stays in any case."
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; A running program cannot be replaced or removed, and Windows would leave the old file
; behind: the person is asked to close it first (a silent run ends with status 2).
!macro PROGRAMS_CLOSED_FUNCTION UN
Function ${UN}ProgramsClosed
    Push $0
    ${Do}
        ClearErrors
        ${If} ${FileExists} "$INSTDIR\${EDITOR}"
            FileOpen $0 "$INSTDIR\${EDITOR}" a
            FileClose $0
        ${EndIf}
        ${If} ${FileExists} "$INSTDIR\${TOOL}"
            FileOpen $0 "$INSTDIR\${TOOL}" a
            FileClose $0
        ${EndIf}
        ${IfNot} ${Errors}
            ${ExitDo}
        ${EndIf}
        ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} or the zelphoran tool is running from $INSTDIR.$\r$\n$\r$\nClose it, then choose Retry." /SD IDCANCEL IDCANCEL`
            Abort "${PRODUCT} is running: close it and try again."
        ${EndIf}
    ${Loop}
    Pop $0
FunctionEnd
!macroend
!insertmacro PROGRAMS_CLOSED_FUNCTION ""
!insertmacro PROGRAMS_CLOSED_FUNCTION "un."

Var GivenFolder    ; the folder of /D=, empty without it
Var EarlierFolder  ; the folder of an earlier installation in this mode, empty without one
Var NewFolder

Function GivenFolderKept
    ${If} $GivenFolder != ""
        StrCpy $INSTDIR $GivenFolder
    ${EndIf}
FunctionEnd

; An earlier installation in another folder (/D=, or the folder page): its programs and
; uninstaller go from there and its folder off PATH, so that one installation remains,
; the one the "Installed apps" key names.
Function LeaveEarlierFolder
    ${If} $EarlierFolder == ""
    ${OrIf} $EarlierFolder == $INSTDIR
    ${OrIf} $EarlierFolder == "$INSTDIR\"
        Return
    ${EndIf}
    StrCpy $NewFolder $INSTDIR
    StrCpy $INSTDIR $EarlierFolder
    Call ProgramsClosed
    Delete "$INSTDIR\${EDITOR}"
    Delete "$INSTDIR\${TOOL}"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    Call PathRemoveFolder
    DetailPrint "Moved from $INSTDIR"
    StrCpy $INSTDIR $NewFolder
FunctionEnd

Section "${PRODUCT} (editor and zelphoran tool)" SecProgram
    SectionIn RO
    Call ProgramsClosed
    Call LeaveEarlierFolder
    SetOutPath "$INSTDIR"
    File "${STAGE}\${EDITOR}"
    File "${STAGE}\${TOOL}"
    File "${STAGE}\LICENSE.txt"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"

    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${EDITOR}" "" "$INSTDIR\${EDITOR}" 0

    ; "Open with" for .syx: a type of the editor's own among the type's OpenWithProgids,
    ; and the program's SupportedTypes. The type's default (its key's own value, and the
    ; person's choice under FileExts) is not touched.
    WriteRegStr SHCTX "${CLASSES}\${SYSEX_PROGID}" "" "MIDI System Exclusive data"
    WriteRegStr SHCTX "${CLASSES}\${SYSEX_PROGID}" "FriendlyTypeName" "MIDI System Exclusive data"
    WriteRegStr SHCTX "${CLASSES}\${SYSEX_PROGID}\DefaultIcon" "" "$INSTDIR\${EDITOR},0"
    WriteRegStr SHCTX "${CLASSES}\${SYSEX_PROGID}\shell\open\command" "" '"$INSTDIR\${EDITOR}" "%1"'
    WriteRegNone SHCTX "${CLASSES}\.syx\OpenWithProgids" "${SYSEX_PROGID}"
    WriteRegStr SHCTX "${CLASSES}\Applications\${EDITOR}" "FriendlyAppName" "${PRODUCT}"
    WriteRegStr SHCTX "${CLASSES}\Applications\${EDITOR}\shell\open\command" "" '"$INSTDIR\${EDITOR}" "%1"'
    WriteRegStr SHCTX "${CLASSES}\Applications\${EDITOR}\SupportedTypes" ".syx" ""
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)' ; SHCNE_ASSOCCHANGED

    ; The same key for every version: a newer installer replaces the entry in place.
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EDITOR},0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}" /$MultiUser.InstallMode'
    ; In place (_?=, last and unquoted, as NSIS reads it): whoever runs it waits for the
    ; uninstall and gets its status, 2 while a program of the folder runs. Without it the
    ; uninstaller hands over to a copy of itself and ends at once with 0.
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S /$MultiUser.InstallMode _?=$INSTDIR'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "Desktop shortcut" SecDesktop
    CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\${EDITOR}" "" "$INSTDIR\${EDITOR}" 0
SectionEnd

Section "Add the zelphoran tool to PATH" SecPath
    Call PathAddFolder
SectionEnd

Section "-Size and choices"
    ; An earlier installation's desktop shortcut and PATH entry go when left out now.
    ${IfNot} ${SectionIsSelected} ${SecDesktop}
        Delete "$DESKTOP\${PRODUCT}.lnk"
    ${EndIf}
    ${IfNot} ${SectionIsSelected} ${SecPath}
        Call PathRemoveFolder
    ${EndIf}
    ${If} ${SectionIsSelected} ${SecDesktop}
        WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "DesktopShortcut" 1
    ${Else}
        WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "DesktopShortcut" 0
    ${EndIf}
    ${If} ${SectionIsSelected} ${SecPath}
        WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "PathEntry" 1
    ${Else}
        WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "PathEntry" 0
    ${EndIf}
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function .onInit
    ; NSIS has put the folder of /D= in INSTDIR before this runs; the install mode's
    ; default folder and an earlier installation's would replace it (GivenFolderKept).
    StrCpy $GivenFolder $INSTDIR
    SetRegView 64
    !insertmacro MULTIUSER_INIT
    StrCpy $EarlierFolder $MultiUser.InstDir
    ; Over an earlier installation, its choices are the defaults.
    ReadRegDWORD $1 SHCTX "${UNINSTALL_KEY}" "DesktopShortcut"
    ${If} $1 = 1
        !insertmacro SelectSection ${SecDesktop}
    ${EndIf}
    ClearErrors
    ReadRegDWORD $1 SHCTX "${UNINSTALL_KEY}" "PathEntry"
    ${IfNot} ${Errors}
    ${AndIf} $1 = 0
        !insertmacro UnselectSection ${SecPath}
    ${EndIf}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/NoPath" $1
    ${IfNot} ${Errors}
        !insertmacro UnselectSection ${SecPath}
    ${EndIf}
    ClearErrors
    ${GetOptions} $0 "/DesktopShortcut" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SecDesktop}
    ${EndIf}
FunctionEnd

; The person's own files in %LOCALAPPDATA%\Zelphoran (settings backups, the editor's
; remembered port, folder and firmware file, the demo instrument) stay unless asked for.
; A firmware file put there stays in any case, and so does the folder with it.
Section "un.${PRODUCT}" UnSecProgram
    SectionIn RO
    Call un.ProgramsClosed
    Delete "$INSTDIR\${EDITOR}"
    Delete "$INSTDIR\${TOOL}"
    Delete "$INSTDIR\LICENSE.txt"
    ${If} $EXEPATH == "$INSTDIR\${UNINSTALLER}"
        ; Run in its folder (_?=, the registered quiet uninstall, whose caller waits for
        ; its status): a running program cannot delete itself. A copy of it in the
        ; temporary folder removes it and the folder once this run has ended.
        GetTempFileName $1
        CopyFiles /SILENT /FILESONLY "$EXEPATH" "$1"
        System::Call 'kernel32::GetCurrentProcessId() i .r2'
        Exec '"$1" /RemoveUninstaller=$2 _?=$INSTDIR'
    ${Else}
        Delete "$INSTDIR\${UNINSTALLER}"
    ${EndIf}
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$DESKTOP\${PRODUCT}.lnk"
    Call un.PathRemoveFolder
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"

    ; "Open with": the editor's own keys and its name among the type's; a key of the
    ; type's goes only when nothing of another program's is left in it.
    DeleteRegKey SHCTX "${CLASSES}\${SYSEX_PROGID}"
    DeleteRegKey SHCTX "${CLASSES}\Applications\${EDITOR}"
    DeleteRegValue SHCTX "${CLASSES}\.syx\OpenWithProgids" "${SYSEX_PROGID}"
    Push "${CLASSES}\.syx\OpenWithProgids"
    Call un.DeleteKeyIfEmpty
    Push "${CLASSES}\.syx"
    Call un.DeleteKeyIfEmpty
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)' ; SHCNE_ASSOCCHANGED
SectionEnd

; Deletes the key (pushed) of SHCTX when it holds no value and no key. The first value
; named "" is either none or the key's own (unnamed) value, which ReadRegStr tells apart.
Function un.DeleteKeyIfEmpty
    Exch $0
    Push $1
    EnumRegValue $1 SHCTX "$0" 0
    ${If} $1 == ""
        ClearErrors
        ReadRegStr $1 SHCTX "$0" ""
        ${If} ${Errors}
            EnumRegKey $1 SHCTX "$0" 0
            ${If} $1 == ""
                DeleteRegKey SHCTX "$0"
            ${EndIf}
        ${EndIf}
    ${EndIf}
    Pop $1
    Pop $0
FunctionEnd

Section /o "un.My settings backups and choices" UnSecBackups
    ; The person's own folder, also when uninstalling for every user: the backups, and
    ; every file the programs keep beside them (the remembered choices, the demo's
    ; instrument and its lock, a file left half-written), whatever its name; a firmware
    ; file, and a folder the person made there, stay.
    SetShellVarContext current
    StrCpy $0 "$LOCALAPPDATA\Zelphoran"
    RMDir /r "$0\backups"
    FindFirst $1 $2 "$0\*"
    ${DoWhile} $2 != ""
        StrCpy $3 $2 "" -4
        ${IfNot} ${FileExists} "$0\$2\*.*"
        ${AndIf} $3 != ".zfw"
            Delete "$0\$2"
        ${EndIf}
        FindNext $1 $2
    ${Loop}
    FindClose $1
    RMDir "$0"
    ${If} $MultiUser.InstallMode == "AllUsers"
        SetShellVarContext all
    ${EndIf}
SectionEnd

Var UninstallerFolder

Function un.onInit
    ; The copy that an uninstall run in its folder leaves behind: it waits for that run
    ; to end (at most 30 s), removes its uninstaller and the folder if empty, and goes at
    ; the next start of Windows itself.
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/RemoveUninstaller=" $1
    ${IfNot} ${Errors}
        IntOp $1 $1 + 0
        System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i r1) p .r2' ; SYNCHRONIZE
        ${If} $2 P<> 0
            System::Call 'kernel32::WaitForSingleObject(p r2, i 30000)'
            System::Call 'kernel32::CloseHandle(p r2)'
        ${EndIf}
        Delete "$INSTDIR\${UNINSTALLER}"
        RMDir "$INSTDIR"
        Delete /REBOOTOK "$EXEPATH"
        SetErrorLevel 0
        Quit
    ${EndIf}

    StrCpy $UninstallerFolder $INSTDIR
    SetRegView 64
    !insertmacro MULTIUSER_UNINIT
    ; An uninstaller started without a mode (from its folder, by hand) removes the
    ; installation it belongs to, also when there is one for every user and one for the
    ; person: the mode whose key names its folder.
    ${GetParameters} $0
    ${If} ${FileExists} "$UninstallerFolder\${UNINSTALLER}"
        ClearErrors
        ${GetOptions} $0 "/AllUsers" $1
        ${If} ${Errors}
            ClearErrors
            ${GetOptions} $0 "/CurrentUser" $1
            ${If} ${Errors}
                ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
                ReadRegStr $2 HKLM "${UNINSTALL_KEY}" "InstallLocation"
                ${If} $1 == $UninstallerFolder
                    Call un.MultiUser.InstallMode.CurrentUser
                ${ElseIf} $2 == $UninstallerFolder
                    Call un.MultiUser.InstallMode.AllUsers
                ${EndIf}
            ${EndIf}
        ${EndIf}
        StrCpy $INSTDIR $UninstallerFolder
    ${EndIf}
    ClearErrors
    ${GetOptions} $0 "/RemoveBackups" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${UnSecBackups}
    ${EndIf}
FunctionEnd
