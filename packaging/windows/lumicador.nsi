; The Windows installer: makensis -DVERSION=1.0 -DSTAGE=<folder of the files> -DOUTFILE=<setup.exe>
; (scripts/windows runs it). 64-bit, per machine, Portuguese; /S installs
; silently, /SIMULADOR adds the simulator, /INICIAR the start at logon and
; /SERVICO the Windows service, /SOMENTE-PROGRAMA none of them. Without any of
; these (silently, or on the components page) an installation over another
; keeps the components installed there, and what the installer closed is
; started again.
Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include x64.nsh
!include Sections.nsh

Name "Lumicador"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Lumicador"
BrandingText "Lumicador ${VERSION}"

; A file that cannot be written ends the installation (status 2 when silent)
; instead of being skipped, which left an old program beside new files.
AllowSkipFiles off

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumicador"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define SERVICE "Lumicador"
; The machine's settings folder (%ProgramData%\Lumicador, which the service
; reads): owned by the administrators, changed only by them and the system,
; read by the users; nothing inherited from %ProgramData%, where every user
; may create files.
!define SETTINGS_FOLDER_SDDL "O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)"

; Whether the installer closed the program of the installation it replaces.
Var ProgramWasRunning

!define MUI_ICON "${STAGE}/lumicador.ico"
!define MUI_UNICON "${STAGE}/lumicador.ico"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_TITLE "Lumicador instalado"
!define MUI_FINISHPAGE_TEXT "Falta o driver dos terminais: copie o UlmexLpt.dll do fabricante para a pasta $\r$\n$INSTDIR$\r$\n(de 32 ou de 64 bits; um de 32 bits é usado por meio do lumicador-ponte.exe).$\r$\n$\r$\nO instalador nunca traz nem substitui esse arquivo."
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE WarnOutsideProgramFiles
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

Section "Lumicador" SecProgram
    SectionIn RO
    StrCpy $R9 $INSTDIR
    Call CloseRunningPrograms
    Call RemoveInstallationElsewhere
    Call MakeSettingsFolder
    SetOutPath "$INSTDIR"
    File "${STAGE}/lumicador.exe"
    File "${STAGE}/lumicador.com"
    File "${STAGE}/lumicador-ponte.exe"
    File "${STAGE}/lumicador-catalogo.exe"
    File "${STAGE}/lumicador.ico"
    File "${STAGE}/LICENSE.txt"
    File "${STAGE}/lumicador.conf.exemplo"
    SetOutPath "$INSTDIR\licencas-qt"
    File "${STAGE}/licencas-qt\*.txt"
    SetOutPath "$INSTDIR\licencas-libpq"
    File /nonfatal "${STAGE}/licencas-libpq\*.txt"
    SetOutPath "$INSTDIR\licencas-espeak-ng"
    File "${STAGE}/licencas-espeak-ng\*.txt"
    SetOutPath "$INSTDIR"
    File "${STAGE}/espeak-ng.exe"
    File /r "${STAGE}/espeak-ng-data"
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

; The terminals served with nobody logged in (after a power cut, at the login
; screen): started with Windows, as LocalService, with the machine's settings
; file, and started again 5 s after it fails (a start refused ends it with a
; failure status).
Section /o "Serviço do Windows (atende sem ninguém conectado)" SecService
    Call RemoveService
    nsExec::ExecToLog '"$SYSDIR\sc.exe" create ${SERVICE} binPath= "\"$INSTDIR\lumicador.exe\" --servico" start= auto obj= "NT AUTHORITY\LocalService" DisplayName= "Lumicador de Preços"'
    Pop $0
    ${If} $0 != 0
        MessageBox MB_ICONSTOP "O serviço ${SERVICE} não pôde ser registrado (sc create: $0). Feche o console Serviços, se estiver aberto, e instale de novo." /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
    nsExec::ExecToLog '"$SYSDIR\sc.exe" description ${SERVICE} "Atende os terminais de consulta de preço (configurações em $APPDATA\Lumicador\lumicador.conf)."'
    Pop $0
    nsExec::ExecToLog '"$SYSDIR\sc.exe" failure ${SERVICE} reset= 86400 actions= restart/5000/restart/5000/restart/5000'
    Pop $0
    nsExec::ExecToLog '"$SYSDIR\sc.exe" failureflag ${SERVICE} 1'
    Pop $1
    ${If} $0 != 0
    ${OrIf} $1 != 0
        DetailPrint "Aviso: o Windows não aceitou que o serviço seja iniciado de novo quando falha (sc failure: $0, sc failureflag: $1)."
    ${EndIf}
    nsExec::ExecToLog '"$SYSDIR\sc.exe" start ${SERVICE}'
    Pop $0
SectionEnd

; Installed again without a component, that component is taken away.
Section "-ComponentsLeftOut"
    ${IfNot} ${SectionIsSelected} ${SecSimulator}
        Delete "$INSTDIR\lumicador-simulador.exe"
        Delete "$INSTDIR\simulador\UlmexLpt.dll"
        RMDir "$INSTDIR\simulador"
        Delete "$SMPROGRAMS\Lumicador\Simulador de terminais.lnk"
    ${EndIf}
    ${IfNot} ${SectionIsSelected} ${SecLogon}
        SetRegView 64
        DeleteRegValue HKLM "${RUN_KEY}" "Lumicador"
    ${EndIf}
    ${IfNot} ${SectionIsSelected} ${SecService}
        Call RemoveService
    ${EndIf}
SectionEnd

; The program the installer closed is started again (the service was, by its
; section): with --iniciar where it starts at logon, else as a window.
Section "-StartAgain"
    ${If} $ProgramWasRunning == 1
    ${AndIfNot} ${SectionIsSelected} ${SecService}
        ${If} ${SectionIsSelected} ${SecLogon}
            Exec '"$INSTDIR\lumicador.exe" --iniciar'
        ${Else}
            Exec '"$INSTDIR\lumicador.exe"'
        ${EndIf}
    ${EndIf}
SectionEnd

; The folder of the machine's settings file, which only the administrators
; may change: the program refuses a settings file that another user could
; have put there. An installation that cannot make it so ends with status 2.
Function MakeSettingsFolder
    CreateDirectory "$APPDATA\Lumicador"
    System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w "${SETTINGS_FOLDER_SDDL}", i 1, *p .r1, p 0) i .r0'
    ${If} $0 != 0
        ; the owner and the access rules (OWNER_ and DACL_SECURITY_INFORMATION)
        System::Call 'advapi32::SetFileSecurityW(w "$APPDATA\Lumicador", i 5, p r1) i .r0'
        System::Call 'kernel32::LocalFree(p r1)'
    ${EndIf}
    ${If} $0 == 0
        MessageBox MB_ICONSTOP "A pasta $APPDATA\Lumicador não pôde ser reservada aos administradores; sem isso, o Lumicador recusa o arquivo de configurações dela." /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
FunctionEnd

; A folder outside Program Files may be one other users can write to (a new
; folder under C:\ is), and the program refuses a driver from such a folder:
; said before installing there, which may then be chosen again.
Function WarnOutsideProgramFiles
    StrLen $0 "$PROGRAMFILES64\"
    StrCpy $1 "$INSTDIR\" $0
    ${If} $1 != "$PROGRAMFILES64\"
        MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION "$INSTDIR fica fora de $PROGRAMFILES64.$\r$\n$\r$\nO Lumicador recusa o driver UlmexLpt.dll de uma pasta em que outros usuários podem gravar (como uma pasta nova em C:\). Instale em $PROGRAMFILES64, ou tire dos outros usuários o direito de gravar em $INSTDIR.$\r$\n$\r$\nInstalar em $INSTDIR assim mesmo?" /SD IDOK IDOK +2
        Abort
    ${EndIf}
FunctionEnd

; An installation in another folder is moved here: the one there is closed
; and uninstalled (its own uninstaller, waited for), so the start at logon and
; the Start menu never lead to a copy left behind.
Function RemoveInstallationElsewhere
    SetRegView 64
    ReadRegStr $R8 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R8 == ""
    ${OrIf} $R8 == $INSTDIR
    ${OrIfNot} ${FileExists} "$R8\desinstalar.exe"
        Return
    ${EndIf}
    StrCpy $R9 $R8
    Call CloseRunningPrograms
    ExecWait '"$R8\desinstalar.exe" /S _?=$R8'
    Delete "$R8\desinstalar.exe"
    RMDir "$R8"
FunctionEnd

;   ${If} the program FILE installed in $R9 is running (its file cannot be
; opened for writing); $R7 says so (testing the error flag clears it).
!macro IfRunning FILE
    StrCpy $R7 ""
    ${If} ${FileExists} "$R9\${FILE}"
        ClearErrors
        FileOpen $1 "$R9\${FILE}" a
        ${If} ${Errors}
            StrCpy $R7 running
        ${Else}
            FileClose $1
        ${EndIf}
    ${EndIf}
    ${If} $R7 == running
!macroend

; Pushes the name of the first of the programs installed in $R9 that is
; running (its file cannot be opened for writing), or "" when none is.
!macro PushIfRunning FILE
    !insertmacro IfRunning ${FILE}
        Push "${FILE}"
        Return
    ${EndIf}
!macroend

; Returns from the function it is in once none of the programs installed in
; $R9 runs, looking TRIES times, half a second apart; else goes on with the
; name of one that runs in $0.
!macro ReturnOnceClosed UN TRIES
    ${For} $2 1 ${TRIES}
        Call ${UN}RunningProgram
        Pop $0
        ${If} $0 == ""
            Return
        ${EndIf}
        Sleep 500
    ${Next}
!macroend

; For the installer and the uninstaller (UN: "" or "un."): which program is
; running; the service stopped as the system stops it, waited for (10 s at
; most) until its program in $R9 has ended; and stopped, then no longer
; registered.
!macro ProgramFunctions UN
Function ${UN}RunningProgram
    !insertmacro PushIfRunning lumicador.exe
    !insertmacro PushIfRunning lumicador.com
    !insertmacro PushIfRunning lumicador-simulador.exe
    !insertmacro PushIfRunning lumicador-ponte.exe
    Push ""
FunctionEnd
Function ${UN}StopService
    nsExec::Exec '"$SYSDIR\sc.exe" stop ${SERVICE}'
    Pop $0
    ${If} $0 != 0 ; not registered, or not running
        Return
    ${EndIf}
    !insertmacro ReturnOnceClosed "${UN}" 20
FunctionEnd
Function ${UN}RemoveService
    Call ${UN}StopService
    nsExec::Exec '"$SYSDIR\sc.exe" delete ${SERVICE}'
    Pop $0
FunctionEnd
!macroend
!insertmacro ProgramFunctions ""
!insertmacro ProgramFunctions "un."

; The programs of the installation in $R9 are closed first (asked
; interactively): told to close as a user closes them, and after 5 s ended by
; force. One still running then ends the installation with a message that
; names it, and status 2.
Function CloseRunningPrograms
    Call StopService
    !insertmacro IfRunning lumicador.exe
        StrCpy $ProgramWasRunning 1
    ${EndIf}
    Call RunningProgram
    Pop $0
    ${If} $0 == ""
        Return
    ${EndIf}
    MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION "$0 está aberto em $R9. O instalador vai fechá-lo para substituí-lo (o serviço dos terminais para até o fim da instalação)." /SD IDOK IDOK close
    Abort "Instalação cancelada: $0 continua aberto."
close:
    nsExec::Exec '"$SYSDIR\taskkill.exe" /IM lumicador.exe /IM lumicador.com /IM lumicador-simulador.exe'
    Pop $1
    !insertmacro ReturnOnceClosed "" 11
    nsExec::Exec '"$SYSDIR\taskkill.exe" /F /IM lumicador.exe /IM lumicador.com /IM lumicador-simulador.exe /IM lumicador-ponte.exe'
    Pop $1
    !insertmacro ReturnOnceClosed "" 7
    MessageBox MB_ICONSTOP "$0 continua aberto em $R9 e não pôde ser fechado: feche-o (ou reinicie o Windows) e instale de novo." /SD IDOK
    SetErrorLevel 2
    Quit
FunctionEnd

; Selects SECTION (none when empty) when the command line ($0) has OPTION,
; counting it in $2.
!macro SelectIfOption OPTION SECTION
    ClearErrors
    ${GetOptions} $0 "${OPTION}" $1
    ${IfNot} ${Errors}
        IntOp $2 $2 + 1
        !if "${SECTION}" != ""
            SectionSetFlags ${SECTION} ${SF_SELECTED}
        !endif
    ${EndIf}
!macroend

; The components of the installation there is, as it is: the simulator's
; program in its folder, the start at logon's Run value, the service
; registered (which wins over the Run value: both would serve one port).
Function SelectWhatIsInstalled
    ReadRegStr $R8 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R8 == ""
        Return
    ${EndIf}
    ${If} ${FileExists} "$R8\lumicador-simulador.exe"
        SectionSetFlags ${SecSimulator} ${SF_SELECTED}
    ${EndIf}
    nsExec::Exec '"$SYSDIR\sc.exe" query ${SERVICE}'
    Pop $1
    ReadRegStr $3 HKLM "${RUN_KEY}" "Lumicador"
    ${If} $1 == 0
        SectionSetFlags ${SecService} ${SF_SELECTED}
    ${ElseIf} $3 != ""
        SectionSetFlags ${SecLogon} ${SF_SELECTED}
    ${EndIf}
FunctionEnd

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "O Lumicador é um programa de 64 bits: este Windows é de 32 bits." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    SetShellVarContext all ; the Start menu of every user
    ${GetParameters} $0
    StrCpy $2 0 ; how many component options were given
    !insertmacro SelectIfOption "/SIMULADOR" ${SecSimulator}
    !insertmacro SelectIfOption "/INICIAR" ${SecLogon}
    !insertmacro SelectIfOption "/SERVICO" ${SecService}
    !insertmacro SelectIfOption "/SOMENTE-PROGRAMA" ""
    ${If} $2 == 0
        Call SelectWhatIsInstalled
    ${EndIf}
    ${If} ${SectionIsSelected} ${SecLogon}
    ${AndIf} ${SectionIsSelected} ${SecService}
        MessageBox MB_ICONSTOP "Escolha /INICIAR (o início ao entrar no Windows) ou /SERVICO (o serviço do Windows), não os dois: os dois atenderiam a mesma porta." /SD IDOK
        SetErrorLevel 2
        Abort
    ${EndIf}
    Call RememberServiceChoice
FunctionEnd

; The start at logon and the service would serve the same port twice: the
; one chosen on the components page takes the other's place.
Var ServiceWasSelected
Function RememberServiceChoice
    StrCpy $ServiceWasSelected 0
    ${If} ${SectionIsSelected} ${SecService}
        StrCpy $ServiceWasSelected 1
    ${EndIf}
FunctionEnd
Function .onSelChange
    ${If} ${SectionIsSelected} ${SecLogon}
    ${AndIf} ${SectionIsSelected} ${SecService}
        ${If} $ServiceWasSelected == 1
            !insertmacro UnselectSection ${SecService}
        ${Else}
            !insertmacro UnselectSection ${SecLogon}
        ${EndIf}
    ${EndIf}
    Call RememberServiceChoice
FunctionEnd

; Removes what the installer put there, and nothing else: a driver the
; technician copied into the folder stays, with the folder, and so does the
; machine's settings file.
Function un.onInit
    SetShellVarContext all
FunctionEnd

Section "Uninstall"
    StrCpy $R9 $INSTDIR
    Call un.RemoveService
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
    Delete "$INSTDIR\licencas-espeak-ng\*.txt"
    RMDir "$INSTDIR\licencas-espeak-ng"
    Delete "$INSTDIR\espeak-ng.exe"
    RMDir /r "$INSTDIR\espeak-ng-data"
    Delete "$INSTDIR\lumicador.exe"
    Delete "$INSTDIR\lumicador.com"
    Delete "$INSTDIR\lumicador-ponte.exe"
    Delete "$INSTDIR\lumicador-catalogo.exe"
    Delete "$INSTDIR\lumicador-simulador.exe"
    Delete "$INSTDIR\lumicador.ico"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\lumicador.conf.exemplo"
    Delete "$INSTDIR\desinstalar.exe"
    RMDir "$INSTDIR"
    RMDir "$APPDATA\Lumicador" ; only when empty: the store's settings file stays
SectionEnd
