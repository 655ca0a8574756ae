; Zelmo's setup program: pages that show what it does and that it finished, or nothing at all with
; /S, as administrators install. It puts the program's folder under Program Files\Zelmo, a
; Start-menu shortcut and one entry in the installed programs, replaces an earlier or the same
; version (after removing its files), and refuses to replace a newer one. The uninstaller takes
; away exactly what it put there.
; makensis -DVERSION=<x.y.z> -DFILES=<files.nsh> -DICON=<zelmo.ico>
;          -DLICENSE=<LICENSE.txt> -DOUTFILE=<setup.exe> zelmo.nsi
; A 64-bit setup for the 64-bit program: Program Files and the registry are those of 64-bit programs.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include WordFunc.nsh
!include "${FILES}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelmo"

Name "Zelmo"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Zelmo"
BrandingText "Zelmo ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Zelmo"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Zelmo ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "The Zelmo developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 The Zelmo developers, MIT License"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_NOAUTOCLOSE
!define MUI_UNFINISHPAGE_NOAUTOCLOSE

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var InstalledVersion
Var InstalledFolder

Function .onInit
    ReadRegStr $InstalledVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    ReadRegStr $InstalledFolder HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $InstalledVersion != ""
        ${VersionCompare} "$InstalledVersion" "${VERSION}" $0
        ${If} $0 == 1
            MessageBox MB_OK|MB_ICONSTOP "A newer version of Zelmo ($InstalledVersion) is already installed." /SD IDOK
            Abort
        ${EndIf}
    ${EndIf}
    ; An earlier version is replaced where it is.
    ${If} $InstalledFolder != ""
        StrCpy $INSTDIR $InstalledFolder
    ${EndIf}
FunctionEnd

Section "Zelmo"
    SetShellVarContext all
    ; The earlier version's files go first, so that none of them outlives it; its uninstaller
    ; runs in place (_?=) and leaves itself, which this one then replaces.
    ${If} $InstalledFolder != ""
    ${AndIf} ${FileExists} "$InstalledFolder\uninstall.exe"
        ExecWait '"$InstalledFolder\uninstall.exe" /S _?=$InstalledFolder'
        Delete "$InstalledFolder\uninstall.exe"
    ${EndIf}
    !insertmacro InstallFiles
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ; The shortcut starts the program in its own folder.
    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\Zelmo.lnk" "$INSTDIR\zelmo.exe" "" "$INSTDIR\zelmo.exe" 0 \
        SW_SHOWNORMAL "" "Keys in a performance history, one grade per keystroke"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Zelmo"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Zelmo developers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zelmo.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; In kilobytes, as the installed programs show it.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\Zelmo.lnk"
    !insertmacro RemoveFiles
    Delete "$INSTDIR\uninstall.exe"
    ; Only when empty: the user's own files in it stay.
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
