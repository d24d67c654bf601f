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
!define SPI_SETSCREENSAVEACTIVE 17
!define SPIF_UPDATE_AND_SEND 3

Name "${PRODUCT}"
OutFile "${OUT_FILE}"
; Only the uninstaller lives here; the saver itself goes to the system folder.
InstallDir "$PROGRAMFILES\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION_TEXT}"

VIProductVersion "${VERSION_NUMBERS}"
VIFileVersion "${VERSION_NUMBERS}"
VIAddVersionKey /LANG=1041 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1041 "CompanyName" "${MAKER}"
VIAddVersionKey /LANG=1041 "FileDescription" "${PRODUCT} セットアップ"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION_TEXT}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION_TEXT}"
VIAddVersionKey /LANG=1041 "LegalCopyright" "${RIGHTS_NOTICE}"

!define MUI_ICON "${ICON_FILE}"
!define MUI_UNICON "${ICON_FILE}"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "${PRODUCT} ${VERSION_TEXT} をインストールします。$\r$\n$\r$\nスクリーン セーバーはシステム フォルダに置かれ、画面のプロパティのスクリーン セーバーの一覧から選べるようになります。前にインストールしたときの設定はそのまま残ります。$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "${PRODUCT} を現在のスクリーン セーバーにして、設定を開く"
!define MUI_FINISHPAGE_RUN_FUNCTION MakeCurrentAndConfigure
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "システム フォルダの ${SAVER_FILE} と、このアンインストーラを削除します。設定ファイルは残ります。$_CLICK"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Japanese"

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

; The per-user desktop setting names the saver and turns the screen saver on.
Function MakeCurrent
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

Section "Uninstall"
    ; A desktop setting that names this saver is cleared, whatever form of
    ; the path it holds (long, short, either system folder).
    GetFullPathName /SHORT $2 "$SaverPath"
    ${GetFileName} $2 $2
    ClearErrors
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${IfNot} ${Errors}
        ${GetFileName} $0 $1
        ${If} $1 == "${SAVER_FILE}"
        ${OrIf} $1 == $2
            DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
            System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 0, p 0, i ${SPIF_UPDATE_AND_SEND})'
        ${EndIf}
    ${EndIf}

    ; The settings files beside the saver and in the user's folder are the
    ; user's: they stay.
    SetOutPath $TEMP
    Delete "$SYSDIR\${SAVER_FILE}"
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    ; Last, so that an entry that is gone means the rest is done.
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
