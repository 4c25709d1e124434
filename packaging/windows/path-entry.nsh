; SPDX-License-Identifier: GPL-3.0-or-later
; The program's folder on PATH, so that `zelphoran` works in a new terminal: the user's
; PATH (HKCU\Environment) for an install of one's own, the machine's for every user.
;
; NSIS strings hold NSIS_MAX_STRLEN - 1 characters (1023 with Debian's makensis). A
; PATH whose value would not fit in one, before or after the change, is left exactly as
; it is and the person is told: cutting it would lose the rest of their PATH.
; Every other entry, empty ones and the value's type (REG_SZ or REG_EXPAND_SZ)
; included, is written back unchanged.

!include LogicLib.nsh
!include WinMessages.nsh

!define PATH_MACHINE_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
!define PATH_USER_KEY "Environment"

Var PathKey     ; the Environment key of the install mode, in SHCTX
Var PathValue   ; the value read
Var PathType    ; 1 REG_SZ, 2 REG_EXPAND_SZ
Var PathState   ; "ok", "absent" or "toolong"
Var PathResult  ; the value without the program's folder
Var PathFound   ; 1 when the folder was among the entries

!macro PATH_ENTRY_FUNCTIONS UN

; Reads the install mode's Path into PathValue, without expanding it. The size is asked
; first: ReadRegStr gives an empty string for a value longer than its buffer.
Function ${UN}PathRead
    Push $0
    Push $1
    Push $2
    ${If} $MultiUser.InstallMode == "AllUsers"
        StrCpy $PathKey "${PATH_MACHINE_KEY}"
        StrCpy $0 0x80000002 ; HKEY_LOCAL_MACHINE
    ${Else}
        StrCpy $PathKey "${PATH_USER_KEY}"
        StrCpy $0 0x80000001 ; HKEY_CURRENT_USER
    ${EndIf}
    StrCpy $PathValue ""
    StrCpy $PathType 2
    ; RRF_RT_ANY | RRF_NOEXPAND, no buffer: only the type and the size in bytes.
    System::Call 'advapi32::RegGetValueW(p r0, w "$PathKey", w "Path", i 0x1000FFFF, *i .r1, p 0, *i .r2) i .r0'
    ${If} $0 = 2 ; ERROR_FILE_NOT_FOUND
        StrCpy $PathState "absent"
    ${ElseIf} $0 <> 0
        StrCpy $PathState "toolong"
    ${ElseIf} $1 <> 1
    ${AndIf} $1 <> 2
        StrCpy $PathState "toolong" ; not a string: nothing to do with it
    ${Else}
        StrCpy $PathType $1
        IntOp $2 $2 / 2 ; characters, with the terminating zero
        ${If} $2 > ${NSIS_MAX_STRLEN}
            StrCpy $PathState "toolong"
        ${Else}
            ClearErrors
            ReadRegStr $PathValue SHCTX "$PathKey" "Path"
            ${If} ${Errors}
                StrCpy $PathState "toolong"
            ${Else}
                StrCpy $PathState "ok"
            ${EndIf}
        ${EndIf}
    ${EndIf}
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; PathResult: PathValue without the entries that name $INSTDIR (with or without a
; trailing backslash, in any case); PathFound: 1 when there was one.
Function ${UN}PathWithoutFolder
    Push $0
    Push $1
    Push $2
    Push $3
    StrCpy $PathResult ""
    StrCpy $PathFound 0
    StrCpy $0 $PathValue ; what is left to split
    StrCpy $3 1          ; the first entry kept has no separator before it
    ${Do}
        ; $1: the next entry, up to the next ";" or the end
        StrCpy $2 0
        ${Do}
            StrCpy $1 $0 1 $2
            ${If} $1 == ""
            ${OrIf} $1 == ";"
                ${ExitDo}
            ${EndIf}
            IntOp $2 $2 + 1
        ${Loop}
        StrCpy $1 $0 $2
        ${If} $1 == "$INSTDIR"
        ${OrIf} $1 == "$INSTDIR\"
            StrCpy $PathFound 1
        ${ElseIf} $3 = 1
            StrCpy $PathResult $1
            StrCpy $3 0
        ${Else}
            StrCpy $PathResult "$PathResult;$1"
        ${EndIf}
        ; past the entry and its ";"; done when there was no ";"
        StrCpy $1 $0 1 $2
        ${If} $1 == ""
            ${ExitDo}
        ${EndIf}
        IntOp $2 $2 + 1
        StrCpy $0 $0 "" $2
        ${If} $0 == ""
            ; a trailing ";" stays as it was
            ${If} $3 = 0
                StrCpy $PathResult "$PathResult;"
            ${EndIf}
            ${ExitDo}
        ${EndIf}
    ${Loop}
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

Function ${UN}PathWrite ; $0: the new value
    ${If} $0 == ""
        DeleteRegValue SHCTX "$PathKey" "Path"
    ${ElseIf} $PathType = 1
        WriteRegStr SHCTX "$PathKey" "Path" $0
    ${Else}
        WriteRegExpandStr SHCTX "$PathKey" "Path" $0
    ${EndIf}
    ; Explorer, and the terminals it starts from now on, read the new value.
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
FunctionEnd

Function ${UN}PathTooLong
    DetailPrint "PATH left unchanged: it is too long to change safely."
    !if "${UN}" == ""
        MessageBox MB_OK|MB_ICONINFORMATION "Your PATH is too long for this installer to change safely, so it was left as it is.$\r$\n$\r$\nTo use zelphoran from any terminal, add this folder to PATH by hand:$\r$\n$INSTDIR" /SD IDOK
    !else
        MessageBox MB_OK|MB_ICONINFORMATION "Your PATH is too long for this uninstaller to change safely, so it was left as it is.$\r$\n$\r$\nIf it names this folder, take it off by hand:$\r$\n$INSTDIR" /SD IDOK
    !endif
FunctionEnd

; Takes the program's folder off PATH; the rest of PATH stays as it was.
Function ${UN}PathRemoveFolder
    Push $0
    Call ${UN}PathRead
    ${If} $PathState == "toolong"
        Call ${UN}PathTooLong
    ${ElseIf} $PathState == "ok"
        Call ${UN}PathWithoutFolder
        ${If} $PathFound = 1
            StrCpy $0 $PathResult
            Call ${UN}PathWrite
            DetailPrint "Removed from PATH: $INSTDIR"
        ${EndIf}
    ${EndIf}
    Pop $0
FunctionEnd

!macroend

!insertmacro PATH_ENTRY_FUNCTIONS ""
!insertmacro PATH_ENTRY_FUNCTIONS "un."

; Puts the program's folder at the end of PATH, once.
Function PathAddFolder
    Push $0
    Push $1
    Call PathRead
    ${If} $PathState == "absent"
        StrCpy $0 "$INSTDIR"
        Call PathWrite
        DetailPrint "Added to PATH: $INSTDIR"
    ${ElseIf} $PathState == "toolong"
        Call PathTooLong
    ${Else}
        Call PathWithoutFolder
        ${If} $PathFound = 0
            StrLen $0 $PathValue
            StrLen $1 "$INSTDIR"
            IntOp $0 $0 + $1
            IntOp $0 $0 + 2
            ${If} $0 >= ${NSIS_MAX_STRLEN}
                Call PathTooLong
            ${Else}
                StrCpy $1 $PathValue 1 -1
                ${If} $PathValue == ""
                    StrCpy $0 "$INSTDIR"
                ${ElseIf} $1 == ";"
                    ; ended with ";": so does the new value, and taking the folder off
                    ; again gives back the same text
                    StrCpy $0 "$PathValue$INSTDIR;"
                ${Else}
                    StrCpy $0 "$PathValue;$INSTDIR"
                ${EndIf}
                Call PathWrite
                DetailPrint "Added to PATH: $INSTDIR"
            ${EndIf}
        ${EndIf}
    ${EndIf}
    Pop $1
    Pop $0
FunctionEnd
