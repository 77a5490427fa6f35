; The Windows installer: Vellomar.exe with lame.exe beside it in
; "Program Files", a Start-menu entry, and an uninstaller that removes all of
; it again but the users' own settings (%APPDATA%\Vellomar\SETTINGS.INI).
; makensis -DVERSION=1.2.3 -DFILES=<folder with the files> -DCATALOGUES=<catalogues.nsh>
;          -DOUTFILE=<setup.exe> Vellomar.nsi
; (catalogues.nsh, made by the build, installs and removes each language's
; locale\<language>\LC_MESSAGES\vellomar.mo beside Vellomar.exe.)
; A 64-bit installer, as the program is: it runs only where the program does.
Target amd64-unicode

!ifndef VERSION | FILES | OUTFILE | CATALOGUES
!error "VERSION, FILES, CATALOGUES and OUTFILE must be defined"
!endif
!include "${CATALOGUES}"

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vellomar"

Name "Vellomar ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Vellomar"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; The Start-menu entry is every user's.
Function .onInit
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetShellVarContext all
FunctionEnd

Section "Vellomar"
    SetOutPath "$INSTDIR"
    File "${FILES}/Vellomar.exe"
    File "${FILES}/lame.exe"
    File "${FILES}/COPYING.txt"
    File "${FILES}/COPYING.lame.txt"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Vellomar.lnk" "$INSTDIR\Vellomar.exe"
    WriteRegStr HKLM "${KEY}" "DisplayName" "Vellomar"
    WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\Vellomar.exe"
    WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
    !insertmacro InstallCatalogues
SectionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\Vellomar.lnk"
    Delete "$INSTDIR\Vellomar.exe"
    Delete "$INSTDIR\lame.exe"
    Delete "$INSTDIR\COPYING.txt"
    Delete "$INSTDIR\COPYING.lame.txt"
    Delete "$INSTDIR\Uninstall.exe"
    !insertmacro UninstallCatalogues
    ; Only if empty: a file the user put there stays, and so does the folder.
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${KEY}"
SectionEnd
