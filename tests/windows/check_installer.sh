#!/usr/bin/env bash
# The installer as a technician runs it, silently, into the test run's Wine
# prefix, with the simulator and the start at logon: the files, the Start
# menu entries and the registry entries are there; the installed program's
# search finds the installed stand-in driver, the installed simulator serves
# the port, the installed program starts its service and keeps running; the
# installer run again over the running program and simulator closes them and
# replaces every file, run without the simulator and the start at logon takes
# them away, and run for another folder moves the installation there; then
# the uninstaller leaves nothing behind.
#   check_installer.sh SETUP PROBE
set -euo pipefail
# shellcheck disable=SC1090
source "$LUMICADOR_WINE_STATE"
run() { "$(dirname "$0")/wine-run" "$@"; }
source "$(dirname "$0")/../harness/checks.sh"
installed="$WINEPREFIX/drive_c/Program Files/Lumicador"
menus() { find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/Lumicador' -type d; }
run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumicador'

run "$1" /S /SIMULADOR /INICIAR
for file in lumicador.exe lumicador.com lumicador-ponte.exe lumicador-catalogo.exe lumicador-simulador.exe \
    simulador/UlmexLpt.dll desinstalar.exe LICENSE.txt lumicador.conf.exemplo licencas-libpq/PostgreSQL-COPYRIGHT.txt \
    licencas-libpq/OpenSSL-LICENSE.txt espeak-ng.exe espeak-ng-data/phontab espeak-ng-data/pt_dict \
    licencas-espeak-ng/eSpeak-NG-COPYING.txt; do
    [ -f "$installed/$file" ] || fail "not installed: $file"
done
[ ! -e "$installed/UlmexLpt.dll" ] || fail "a UlmexLpt.dll was put beside the program"
# The example settings file, copied as the checklist says, is read and
# changes nothing (no Linux path in it).
settings="$WINEPREFIX/drive_c/ProgramData/Lumicador/lumicador.conf"
cp "$installed/lumicador.conf.exemplo" "$settings"
checked=$(cd / && run "$installed/lumicador.exe" --verificar 2>&1 | tr -d '\r' || true)
rm "$settings"
LC_ALL=C grep -a -q '^ok    configura..es: lidas de C:.ProgramData.Lumicador.lumicador.conf$' <<<"$checked" \
    && LC_ALL=C grep -a -q '^ok    cat.logo: nenhum' <<<"$checked" || fail "the example settings file, copied: $checked"
menu=$(menus)
[ -f "$menu/Lumicador.lnk" ] && [ -f "$menu/Simulador de terminais.lnk" ] || fail "no Start menu entries in '$menu'"
# Read whole before it is searched: grep -q leaving early would fail the pipe.
grep -q -- '--iniciar' <<<"$(run reg query "$run_key" /v Lumicador 2>/dev/null || true)" || fail "no start at logon"
run reg query "$uninstall_key" /v UninstallString >/dev/null 2>&1 || fail "no uninstall entry"

(cd / && timeout 40 "$(dirname "$0")/wine-run" "$installed/lumicador-simulador.exe" >/dev/null 2>&1 &)
sleep 5
# The installed program's own search, from its folder, finds the installed
# stand-in, and the installed simulator answers on port 378.
cp "$2" "$installed/"
found=$(cd / && run "$installed/$(basename "$2")" 378 2>&1 | tr -d '\r' || true)
rm -f "$installed/$(basename "$2")"
grep -q 'loaded: .*simulador.UlmexLpt.dll' <<<"$found" || fail "the installed program found no stand-in: $found"
grep -q 'simulator answered' <<<"$found" || fail "the installed simulator did not answer: $found"
status=0
(cd / && timeout 8 "$(dirname "$0")/wine-run" "$installed/lumicador.exe" --iniciar >/dev/null 2>&1) || status=$?
[ "$status" -eq 124 ] || fail "the installed program ended by itself (status $status)"
"$(dirname "$0")/wine-run" taskkill /f /im lumicador-simulador.exe >/dev/null 2>&1 || true

# Installed again, with no component option, while the program serves and
# the simulator runs, one file spoilt meanwhile: both are closed, every file
# is the new one, the components stay, and the program serves again.
# shellcheck source=prefix-processes.sh
source "$(dirname "$0")/prefix-processes.sh"
running() { prefix_processes 'Program Files.Lumicador.lumicador(-simulador)?\.exe'; }
(cd / && timeout 120 "$(dirname "$0")/wine-run" "$installed/lumicador-simulador.exe" >/dev/null 2>&1 &)
(cd / && timeout 120 "$(dirname "$0")/wine-run" "$installed/lumicador.exe" --iniciar >/dev/null 2>&1 &)
for _ in $(seq 40); do [ "$(running | wc -l)" -ge 2 ] && break; sleep 0.5; done
[ "$(running | wc -l)" -ge 2 ] || fail "the installed program and simulator did not start"
before=$(running)
: >"$installed/lumicador-catalogo.exe"
status=0
run "$1" /S || status=$?
[ "$status" -eq 0 ] || fail "installing over the running program ended with status $status"
stage=${1%-setup.exe}-windows-x64
for file in lumicador.exe lumicador.com lumicador-simulador.exe lumicador-catalogo.exe; do
    cmp -s "$stage/$file" "$installed/$file" || fail "not replaced by the new installation: $file"
done
[ -f "$installed/simulador/UlmexLpt.dll" ] || fail "installed again without options, the simulator went"
grep -q -- '--iniciar' <<<"$(run reg query "$run_key" /v Lumicador 2>/dev/null || true)" \
    || fail "installed again without options, the start at logon went"
serving() { prefix_processes 'Program Files.Lumicador.lumicador\.exe.*--iniciar'; }
for _ in $(seq 40); do [ -n "$(serving)" ] && break; sleep 0.5; done
[ -n "$(serving)" ] || fail "the program the installer closed was not started again"
for process in $before; do
    ! grep -qx "$process" <<<"$(running)" || fail "the installer left a program running: $process"
done
run taskkill /f /im lumicador.exe >/dev/null 2>&1
for _ in $(seq 40); do [ -z "$(running)" ] && break; sleep 0.5; done

# Installed again with the program alone: the simulator and the start at
# logon go.
run "$1" /S /SOMENTE-PROGRAMA
[ ! -e "$installed/lumicador-simulador.exe" ] && [ ! -e "$installed/simulador" ] || fail "the simulator stayed"
[ ! -e "$(menus)/Simulador de terminais.lnk" ] || fail "the simulator's Start menu entry stayed"
! run reg query "$run_key" /v Lumicador >/dev/null 2>&1 || fail "the start at logon stayed"
# Installed into another folder: the first installation goes, not left for
# the Start menu to lead to.
moved="$WINEPREFIX/drive_c/Lumicador2"
run "$1" /S /INICIAR '/D=C:\Lumicador2'
[ -f "$moved/lumicador.exe" ] || fail "not installed in C:\Lumicador2"
[ ! -e "$installed" ] || fail "the first installation was left: $(find "$installed")"
grep -q 'Lumicador2' <<<"$(run reg query "$run_key" /v Lumicador 2>/dev/null || true)" \
    || fail "the start at logon does not start the moved program"
installed=$moved

run "$installed/desinstalar.exe" /S
for _ in $(seq 60); do [ -e "$installed" ] || break; sleep 0.5; done
[ ! -e "$installed" ] || fail "left behind: $(find "$installed")"
[ -z "$(menus)" ] || fail "left behind: $(menus)"
! run reg query "$run_key" /v Lumicador >/dev/null 2>&1 || fail "the start at logon stayed"
! run reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstall entry stayed"
echo "installed, found the stand-in, uninstalled without a trace"
