; Setup program of the screen saver: puts Tavrelle.scr into the system folder,
; where the system's screen saver list looks, registers an uninstaller, and can
; make it the user's current screen saver.
;
; The build passes:
;   SCR_FILE         the built Tavrelle.scr
;   ICON_FILE        the program's icon (icon 100)
;   OUT_FILE         the setup program to write
;   VERSION_NUMBERS  the version resource's four numbers, "a.b.c.d"
;   VERSION_TEXT     the version resource's product version text
;   RIGHTS_NOTICE    the rights notice of the version resource
;
; Command line: /S installs without asking and opens nothing; /CURRENT with /S
; also makes Tavrelle the current screen saver. Without /S the finish page asks.
;
; Languages: Japanese on a system whose user interface language is Japanese,
; English on any other; NSIS chooses by that language at start, silent or not,
; and the uninstaller chooses again when it starts. Every text of ours is a
; LangString below; the rest are the MUI language files' own.

Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "Tavrelle"
!define MAKER "Tavrelle Project"
!define SAVER_FILE "Tavrelle.scr"
!define UNINSTALLER "Tavrelle-uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavrelle"
!define DESKTOP_KEY "Control Panel\Desktop"
; Per user, beside the desktop setting it belongs to: what "make current"
; replaced, for the uninstaller to give back. Values "SCRNSAVE.EXE" and
; "ScreenSaveActive" hold the desktop's values as they were, type and bytes,
; of any size; a value that was missing is missing here too. "Unknown" is
; there when a value could not be copied: the uninstaller then leaves the
; desktop setting alone rather than take the value for a missing one.
!define OWN_KEY "Software\Tavrelle"
!define REPLACED_KEY "${OWN_KEY}\Replaced"
!define SPI_SETSCREENSAVEACTIVE 17
!define SPIF_SENDCHANGE 2
!define SPIF_UPDATE_AND_SEND 3
!define HKCU_HANDLE 0x80000001
!define KEY_QUERY_VALUE 0x0001
!define KEY_SET_VALUE 0x0002
!define ERROR_FILE_NOT_FOUND 2

Name "${PRODUCT}"
OutFile "${OUT_FILE}"
; Only the uninstaller lives here; the saver itself goes to the system folder.
InstallDir "$PROGRAMFILES\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION_TEXT}"

!define MUI_ICON "${ICON_FILE}"
!define MUI_UNICON "${ICON_FILE}"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "$(WelcomeText)"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$(FinishText)"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(MakeCurrentText)"
!define MUI_FINISHPAGE_RUN_FUNCTION MakeCurrentAndConfigure
!insertmacro MUI_PAGE_FINISH

!define MUI_PAGE_HEADER_SUBTEXT "$(RemoveSubtitle)"
!define MUI_UNCONFIRMPAGE_TEXT_TOP "$(RemoveText)"
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "$(RemoveFolderLabel)"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first is the language of every system that is not Japanese.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

; Wine and Windows break Japanese lines wherever a line is full, inside a word
; too, so the Japanese texts end their lines themselves, each short enough for
; its page. The screen saver dialog is the one the lock screen's settings open.
LangString WelcomeText ${LANG_ENGLISH} "This installs ${PRODUCT} ${VERSION_TEXT}.$\r$\n$\r$\nThe screen saver goes into the system folder, where Screen Saver Settings (Settings > Personalization > Lock screen) lists it. Your settings from an earlier installation stay as they are.$\r$\n$\r$\n$_CLICK"
LangString WelcomeText ${LANG_JAPANESE} "${PRODUCT} ${VERSION_TEXT} をインストールします。$\r$\n$\r$\nスクリーン セーバーはシステム フォルダーに置かれ、$\r$\n「スクリーン セーバーの設定」の一覧から選べます。$\r$\n(設定 → 個人用設定 → ロック画面 から開きます)$\r$\n$\r$\n前にインストールしたときの設定はそのまま残ります。$\r$\n$\r$\n$_CLICK"
LangString FinishText ${LANG_ENGLISH} "${PRODUCT} has been installed on this PC.$\r$\n$\r$\nClick Finish to close Setup."
LangString FinishText ${LANG_JAPANESE} "${PRODUCT} はこの PC にインストールされました。$\r$\n$\r$\n「完了」をクリックすると、セットアップを閉じます。"
; Wine draws a check box's focus rectangle right at the ends of its label; the
; Japanese glyphs fill their cells, so a space ends the label to keep them clear.
LangString MakeCurrentText ${LANG_ENGLISH} "Use as my screen saver and open its settings"
LangString MakeCurrentText ${LANG_JAPANESE} "現在のスクリーン セーバーにして、設定を開く "
LangString RemoveSubtitle ${LANG_ENGLISH} "Remove ${PRODUCT} from this PC."
LangString RemoveSubtitle ${LANG_JAPANESE} "${PRODUCT} をこの PC から削除します。"
; The language file's English label is wider than its place and is cut.
LangString RemoveFolderLabel ${LANG_ENGLISH} "Folder:"
LangString RemoveFolderLabel ${LANG_JAPANESE} "アンインストール元:"
LangString RemoveText ${LANG_ENGLISH} "This removes ${SAVER_FILE} from the system folder, and this uninstaller. Your settings files stay. $_CLICK"
LangString RemoveText ${LANG_JAPANESE} "システム フォルダーの ${SAVER_FILE} と、このアンインストーラーを削除します。$\r$\n設定ファイルは残ります。$\r$\n$_CLICK"

VIProductVersion "${VERSION_NUMBERS}"
VIFileVersion "${VERSION_NUMBERS}"
!macro VersionTexts LANGUAGE DESCRIPTION
    VIAddVersionKey /LANG=${LANGUAGE} "ProductName" "${PRODUCT}"
    VIAddVersionKey /LANG=${LANGUAGE} "CompanyName" "${MAKER}"
    VIAddVersionKey /LANG=${LANGUAGE} "FileDescription" "${DESCRIPTION}"
    VIAddVersionKey /LANG=${LANGUAGE} "FileVersion" "${VERSION_TEXT}"
    VIAddVersionKey /LANG=${LANGUAGE} "ProductVersion" "${VERSION_TEXT}"
    VIAddVersionKey /LANG=${LANGUAGE} "LegalCopyright" "${RIGHTS_NOTICE}"
!macroend
!insertmacro VersionTexts ${LANG_ENGLISH} "${PRODUCT} Setup"
!insertmacro VersionTexts ${LANG_JAPANESE} "${PRODUCT} セットアップ"

Var SaverPath

; The folder where a 32-bit program's system files really lie: SysWOW64 on
; 64-bit Windows, the system folder otherwise. File writes go there through
; the system's redirection; paths handed to 64-bit parts of the system (the
; desktop setting, the list of installed programs) must name it directly.
!macro FindSaverPath
    System::Call 'kernel32::GetSystemWow64DirectoryW(w .r0, i ${NSIS_MAX_STRLEN}) i .r1'
    ${If} $1 = 0
        StrCpy $0 $SYSDIR
    ${EndIf}
    StrCpy $SaverPath "$0\${SAVER_FILE}"
!macroend

; Sets $R9 to 1 when the desktop setting names this saver, whatever form of
; the path it holds (long, short, either system folder), else to 0. The
; installer and the uninstaller each need their own copy.
!macro DefineCurrentIsTavrelle PREFIX
Function ${PREFIX}CurrentIsTavrelle
    Push $0
    Push $1
    StrCpy $R9 0
    ClearErrors
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${IfNot} ${Errors}
        ${GetFileName} $0 $0
        GetFullPathName /SHORT $1 "$SaverPath"
        ${GetFileName} $1 $1
        ${If} $0 == "${SAVER_FILE}"
            StrCpy $R9 1
        ${ElseIf} $1 != ""
        ${AndIf} $0 == $1
            StrCpy $R9 1
        ${EndIf}
    ${EndIf}
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro DefineCurrentIsTavrelle ""
!insertmacro DefineCurrentIsTavrelle "un."

; Copies the value named $R2 from the per-user key $R0 into the per-user key
; $R1 as it is: its type and its bytes, whatever their size (NSIS's own
; registry instructions read strings of at most NSIS_MAX_STRLEN characters
; and turn other types into strings). Sets $R3 to "copied", to "missing"
; when the value or its key is not there (nothing is written), or to
; "failed". The installer and the uninstaller each need their own copy.
!macro DefineCopyValue PREFIX
Function ${PREFIX}CopyValue
    Push $0
    Push $1
    Push $2
    Push $3
    Push $4
    Push $5
    Push $6
    Push $7
    Push $8
    StrCpy $R3 "failed"
    StrCpy $6 $R0
    StrCpy $7 $R2
    StrCpy $8 $R1
    System::Call 'advapi32::RegOpenKeyExW(p ${HKCU_HANDLE}, w r6, i 0, i ${KEY_QUERY_VALUE}, *p .r0) i .r1'
    ${If} $1 = ${ERROR_FILE_NOT_FOUND}
        StrCpy $R3 "missing"
    ${ElseIf} $1 = 0
        System::Call 'advapi32::RegQueryValueExW(p r0, w r7, p 0, *i .r2, p 0, *i .r3) i .r1'
        ${If} $1 = ${ERROR_FILE_NOT_FOUND}
            StrCpy $R3 "missing"
        ${ElseIf} $1 = 0
            ; Room for a terminator the value may lack.
            IntOp $4 $3 + 2
            System::Alloc $4
            Pop $4
            System::Call 'advapi32::RegQueryValueExW(p r0, w r7, p 0, *i .r2, p r4, *i r3r3) i .r1'
            ${If} $1 = 0
                System::Call 'advapi32::RegCreateKeyExW(p ${HKCU_HANDLE}, w r8, i 0, p 0, i 0, i ${KEY_SET_VALUE}, p 0, *p .r5, p 0) i .r1'
                ${If} $1 = 0
                    System::Call 'advapi32::RegSetValueExW(p r5, w r7, i 0, i r2, p r4, i r3) i .r1'
                    ${If} $1 = 0
                        StrCpy $R3 "copied"
                    ${EndIf}
                    System::Call 'advapi32::RegCloseKey(p r5)'
                ${EndIf}
            ${EndIf}
            System::Free $4
        ${EndIf}
        System::Call 'advapi32::RegCloseKey(p r0)'
    ${EndIf}
    Pop $8
    Pop $7
    Pop $6
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro DefineCopyValue ""
!insertmacro DefineCopyValue "un."

Function .onInit
    !insertmacro FindSaverPath
FunctionEnd

Function un.onInit
    !insertmacro FindSaverPath
FunctionEnd

Section "Tavrelle"
    SetOverwrite on
    SetOutPath $SYSDIR
    File "/oname=${SAVER_FILE}" "${SCR_FILE}"

    SetOutPath $INSTDIR
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"

    ; Sizes in kilobytes, rounded up.
    FileOpen $2 "$SaverPath" r
    FileSeek $2 0 END $3
    FileClose $2
    FileOpen $2 "$INSTDIR\${UNINSTALLER}" r
    FileSeek $2 0 END $4
    FileClose $2
    IntOp $3 $3 + $4
    IntOp $3 $3 + 1023
    IntOp $3 $3 / 1024

    ; The entry's texts are names, the same in every language.
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION_TEXT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SaverPath,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $3
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

    ${If} ${Silent}
        ${GetParameters} $0
        ClearErrors
        ${GetOptions} $0 "/CURRENT" $1
        ${IfNot} ${Errors}
            Call MakeCurrent
        ${EndIf}
    ${EndIf}
SectionEnd

; Copies one desktop value into REPLACED_KEY as it is, or leaves it missing
; there when the desktop has none.
!macro RememberDesktopValue NAME
    StrCpy $R0 "${DESKTOP_KEY}"
    StrCpy $R1 "${REPLACED_KEY}"
    StrCpy $R2 "${NAME}"
    Call CopyValue
    ${If} $R3 == "failed"
        WriteRegStr HKCU "${REPLACED_KEY}" "Unknown" "${NAME}"
    ${EndIf}
!macroend

; The per-user desktop setting names the saver and turns the screen saver on.
; What it replaces is remembered first; when Tavrelle is current already, what
; it replaced back then stays remembered instead.
Function MakeCurrent
    Call CurrentIsTavrelle
    ${If} $R9 = 0
        DeleteRegKey HKCU "${REPLACED_KEY}"
        !insertmacro RememberDesktopValue "SCRNSAVE.EXE"
        !insertmacro RememberDesktopValue "ScreenSaveActive"
    ${EndIf}
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SaverPath"
    WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
    System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, i ${SPIF_UPDATE_AND_SEND})'
FunctionEnd

Function MakeCurrentAndConfigure
    Call MakeCurrent
    ; The dialog runs with this program's administrator rights, so it could
    ; write beside the saver in the system folder, where the user's own runs
    ; later can neither write nor would look. An empty per-user file (no keys,
    ; so the defaults) makes the dialog and every later run use the user's
    ; file. A settings file already there is left alone.
    SetShellVarContext current
    ${GetParent} "$SaverPath" $0
    ${IfNot} ${FileExists} "$APPDATA\${PRODUCT}\Tavrelle.ini"
    ${AndIfNot} ${FileExists} "$0\Tavrelle.ini"
        CreateDirectory "$APPDATA\${PRODUCT}"
        FileOpen $1 "$APPDATA\${PRODUCT}\Tavrelle.ini" w
        FileClose $1
    ${EndIf}
    ; No argument: the dialog has no owner, so it outlives this program's window.
    Exec '"$SaverPath"'
FunctionEnd

; Gives back the desktop value that "make current" replaced, as it was, or
; removes it when there was none. $R3 as CopyValue sets it.
!macro GiveBackDesktopValue NAME
    StrCpy $R0 "${REPLACED_KEY}"
    StrCpy $R1 "${DESKTOP_KEY}"
    StrCpy $R2 "${NAME}"
    Call un.CopyValue
    ${If} $R3 == "missing"
        DeleteRegValue HKCU "${DESKTOP_KEY}" "${NAME}"
    ${EndIf}
!macroend

Section "Uninstall"
    ; While Tavrelle is the current screen saver, the one it replaced comes
    ; back, its values as they were and saving on or off as it was; with none
    ; to give back, screen saving goes off. A choice the user made since is
    ; left alone, and so is a setting the installer could not remember.
    Call un.CurrentIsTavrelle
    ClearErrors
    ReadRegStr $0 HKCU "${REPLACED_KEY}" "Unknown"
    ${If} $R9 = 1
    ${AndIf} ${Errors}
        !insertmacro GiveBackDesktopValue "SCRNSAVE.EXE"
        ${If} $R3 == "missing"
            System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 0, p 0, i ${SPIF_UPDATE_AND_SEND})'
        ${ElseIf} $R3 == "copied"
            !insertmacro GiveBackDesktopValue "ScreenSaveActive"
            ; The value is back as it was, of whatever type; the system is
            ; told what it says ("1", or a number 1, is on) without writing
            ; it again as a string.
            ReadRegStr $1 HKCU "${REPLACED_KEY}" "ScreenSaveActive"
            ${If} $1 == "1"
                System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, i ${SPIF_SENDCHANGE})'
            ${Else}
                System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 0, p 0, i ${SPIF_SENDCHANGE})'
            ${EndIf}
        ${EndIf}
    ${EndIf}
    DeleteRegKey HKCU "${REPLACED_KEY}"
    DeleteRegKey /ifempty HKCU "${OWN_KEY}"

    ; The settings files beside the saver and in the user's folder are the
    ; user's: they stay.
    SetOutPath $TEMP
    Delete "$SYSDIR\${SAVER_FILE}"
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    ; Last, so that an entry that is gone means the rest is done.
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
