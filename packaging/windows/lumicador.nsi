; The Windows installer: makensis -DVERSION=1.0 -DSTAGE=<folder of the files> -DOUTFILE=<setup.exe>
; (scripts/windows runs it). 64-bit, per machine, Portuguese; /S installs
; silently, /SIMULADOR adds the simulator and /INICIAR the start at logon.
Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include x64.nsh

Name "Lumicador"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Lumicador"
BrandingText "Lumicador ${VERSION}"

; A file that cannot be written ends the installation (status 2 when silent)
; instead of being skipped, which left an old program beside new files.
AllowSkipFiles off

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumicador"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

!define MUI_ICON "${STAGE}/lumicador.ico"
!define MUI_UNICON "${STAGE}/lumicador.ico"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_TITLE "Lumicador instalado"
!define MUI_FINISHPAGE_TEXT "Falta o driver dos terminais: copie o UlmexLpt.dll do fabricante para a pasta $\r$\n$INSTDIR$\r$\n(de 32 ou de 64 bits; um de 32 bits é usado por meio do lumicador-ponte.exe).$\r$\n$\r$\nO instalador nunca traz nem substitui esse arquivo."
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

Section "Lumicador" SecProgram
    SectionIn RO
    Call CloseRunningPrograms
    SetOutPath "$INSTDIR"
    File "${STAGE}/lumicador.exe"
    File "${STAGE}/lumicador-ponte.exe"
    File "${STAGE}/lumicador-catalogo.exe"
    File "${STAGE}/lumicador.ico"
    File "${STAGE}/LICENSE.txt"
    File "${STAGE}/lumicador.conf.exemplo"
    SetOutPath "$INSTDIR\licencas-qt"
    File "${STAGE}/licencas-qt\*.txt"
    SetOutPath "$INSTDIR\licencas-libpq"
    File /nonfatal "${STAGE}/licencas-libpq\*.txt"
    SetOutPath "$INSTDIR"
    CreateDirectory "$SMPROGRAMS\Lumicador"
    CreateShortcut "$SMPROGRAMS\Lumicador\Lumicador.lnk" "$INSTDIR\lumicador.exe" "" "$INSTDIR\lumicador.exe" 0
    WriteUninstaller "$INSTDIR\desinstalar.exe"
    SetRegView 64
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Lumicador"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lumicador.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\desinstalar.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\desinstalar.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The simulated terminals: the simulator and the stand-in driver, in a folder
; of its own, which the program looks in last (a real driver anywhere wins).
Section /o "Simulador (terminais simulados, sem o equipamento)" SecSimulator
    SetOutPath "$INSTDIR"
    File "${STAGE}/lumicador-simulador.exe"
    SetOutPath "$INSTDIR\simulador"
    File "${STAGE}/simulador\UlmexLpt.dll"
    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\Lumicador\Simulador de terminais.lnk" "$INSTDIR\lumicador-simulador.exe" "" \
        "$INSTDIR\lumicador-simulador.exe" 0
SectionEnd

Section /o "Iniciar o serviço ao entrar no Windows" SecLogon
    SetRegView 64
    WriteRegStr HKLM "${RUN_KEY}" "Lumicador" '"$INSTDIR\lumicador.exe" --iniciar'
SectionEnd

; Pushes the name of the first of the installed programs that is running (its
; file cannot be opened for writing), or "" when none is.
!macro PushIfRunning FILE
    ${If} ${FileExists} "$INSTDIR\${FILE}"
        ClearErrors
        FileOpen $1 "$INSTDIR\${FILE}" a
        ${If} ${Errors}
            Push "${FILE}"
            Return
        ${EndIf}
        FileClose $1
    ${EndIf}
!macroend
Function RunningProgram
    !insertmacro PushIfRunning lumicador.exe
    !insertmacro PushIfRunning lumicador-simulador.exe
    !insertmacro PushIfRunning lumicador-ponte.exe
    Push ""
FunctionEnd

; The programs of the installation being replaced are closed first (asked
; interactively): told to close as a user closes them, and after 5 s ended by
; force. One still running then ends the installation with a message that
; names it, and status 2.
Function CloseRunningPrograms
    Call RunningProgram
    Pop $0
    ${If} $0 == ""
        Return
    ${EndIf}
    MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION "$0 está aberto em $INSTDIR. O instalador vai fechá-lo para substituí-lo (o serviço dos terminais para até o fim da instalação)." /SD IDOK IDOK close
    Abort "Instalação cancelada: $0 continua aberto."
close:
    nsExec::Exec '"$SYSDIR\taskkill.exe" /IM lumicador.exe /IM lumicador-simulador.exe'
    Pop $1
    ${For} $2 1 10
        Sleep 500
        Call RunningProgram
        Pop $0
        ${If} $0 == ""
            Return
        ${EndIf}
    ${Next}
    nsExec::Exec '"$SYSDIR\taskkill.exe" /F /IM lumicador.exe /IM lumicador-simulador.exe /IM lumicador-ponte.exe'
    Pop $1
    ${For} $2 1 6
        Sleep 500
        Call RunningProgram
        Pop $0
        ${If} $0 == ""
            Return
        ${EndIf}
    ${Next}
    MessageBox MB_ICONSTOP "$0 continua aberto em $INSTDIR e não pôde ser fechado: feche-o (ou reinicie o Windows) e instale de novo." /SD IDOK
    SetErrorLevel 2
    Quit
FunctionEnd

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "O Lumicador é um programa de 64 bits: este Windows é de 32 bits." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    SetShellVarContext all ; the Start menu of every user
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/SIMULADOR" $1
    ${IfNot} ${Errors}
        SectionSetFlags ${SecSimulator} ${SF_SELECTED}
    ${EndIf}
    ClearErrors
    ${GetOptions} $0 "/INICIAR" $1
    ${IfNot} ${Errors}
        SectionSetFlags ${SecLogon} ${SF_SELECTED}
    ${EndIf}
FunctionEnd

; Removes what the installer put there, and nothing else: a driver the
; technician copied into the folder stays, with the folder.
Function un.onInit
    SetShellVarContext all
FunctionEnd

Section "Uninstall"
    SetRegView 64
    DeleteRegValue HKLM "${RUN_KEY}" "Lumicador"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    Delete "$SMPROGRAMS\Lumicador\Lumicador.lnk"
    Delete "$SMPROGRAMS\Lumicador\Simulador de terminais.lnk"
    RMDir "$SMPROGRAMS\Lumicador"
    Delete "$INSTDIR\simulador\UlmexLpt.dll"
    RMDir "$INSTDIR\simulador"
    Delete "$INSTDIR\licencas-qt\*.txt"
    RMDir "$INSTDIR\licencas-qt"
    Delete "$INSTDIR\licencas-libpq\*.txt"
    RMDir "$INSTDIR\licencas-libpq"
    Delete "$INSTDIR\lumicador.exe"
    Delete "$INSTDIR\lumicador-ponte.exe"
    Delete "$INSTDIR\lumicador-catalogo.exe"
    Delete "$INSTDIR\lumicador-simulador.exe"
    Delete "$INSTDIR\lumicador.ico"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\lumicador.conf.exemplo"
    Delete "$INSTDIR\desinstalar.exe"
    RMDir "$INSTDIR"
SectionEnd
