#!/usr/bin/env bash
# The installer's Windows service as a technician sets it up: the vendor's
# driver (here the recording one) copied into the program's folder first, then
# the installer run silently with the service. The service is registered to
# start with Windows as LocalService and serves at once; it serves with the
# machine's settings file, read from the folder the installer reserved for the
# administrators; stopped, it ends well; killed, it serves again when started
# again; a start it refuses ends it with a failure status, which is what sets
# off the service manager's recovery actions (as does a bad settings file);
# installed again with no component option it stays and serves again; with
# the program alone, or uninstalled, it is stopped and removed.
#   check_service.sh SETUP RECORDING_DRIVER
set -euo pipefail
# shellcheck disable=SC1090
source "$LUMICADOR_WINE_STATE"
here=$(dirname "$0")
run() { (cd / && "$here/wine-run" "$@"); }
fail() {
    echo "FAIL: $*"
    echo "The calls: $(tr '\n' ' ' <"$log" 2>/dev/null)"
    echo "The service's state and exit codes: $(service_state)"
    exit 1
}
installed="$WINEPREFIX/drive_c/Program Files/Lumicador"
settings="$WINEPREFIX/drive_c/ProgramData/Lumicador"
log="$WINEPREFIX/drive_c/chamadas-servico.txt"
service_key='HKLM\System\CurrentControlSet\Services\Lumicador'
# shellcheck source=prefix-processes.sh
source "$here/prefix-processes.sh"
running() { prefix_processes 'Program Files.Lumicador.lumicador\.exe'; }

# Wine ends its services with the session's last program, where Windows runs
# them with nobody logged in: one is kept open meanwhile.
(cd / && setsid "$here/wine-run" notepad >/dev/null 2>&1 &)
cleanup() {
    run "$installed/desinstalar.exe" /S >/dev/null 2>&1 || true
    run taskkill /f /im notepad.exe >/dev/null 2>&1 || true
    rm -rf "$installed" "$settings" "$log"
}
trap cleanup EXIT

# The driver goes in before the installation (which never brings or replaces
# it), told by a file beside it where to record: the service's environment is
# the system's, not this script's.
mkdir -p "$installed"
cp "$2" "$installed/UlmexLpt.dll"
printf 'RECORDER_LOG=C:\\chamadas-servico.txt\r\n' >"$installed/recorder.env"
: >"$log"

# What the service manager says of the service: its state (1 stopped, 4
# running), then its exit codes (Windows', the service's own).
service_state() {
    run sc query Lumicador 2>/dev/null | tr -d '\r' |
        awk '/STATE/ { s = $3 } /WIN32_EXIT_CODE/ { w = $3 } /SERVICE_EXIT_CODE/ { e = $3 } END { print s, w, e }'
}
# How many times the port was configured: once a start.
starts() { grep -c '^ConfigLpt' "$log" || true; }
# served [TEXT]: a start since the last one served, terminal 0's display
# cleared after it (and then shown TEXT, as the frame's bytes), within 30 s.
before=0
served() {
    for _ in $(seq 150); do
        if awk -v n="$((before + 1))" -v text="${1:-}" '/^ConfigLpt/ { c++ }
            c >= n && $0 == "Dll_Clear(0)" { cleared = 1 } cleared && index($0, text) { ok = 1 }
            END { exit !ok }' "$log"; then
            before=$(starts)
            return 0
        fi
        sleep 0.2
    done
    fail "start $((before + 1)) did not serve${1:+ \"$1\"}"
}
stopped() {
    run sc stop Lumicador >/dev/null 2>&1 || true
    for _ in $(seq 50); do [ -z "$(running)" ] && return 0; sleep 0.2; done
    fail "the service's program did not end"
}

status=0
run "$1" /S /SERVICO || status=$?
[ "$status" -eq 0 ] || fail "the installation ended with status $status"
config=$(run reg query "$service_key" 2>/dev/null | tr -d '\r')
grep -q 'ImagePath.*"C:\\Program Files\\Lumicador\\lumicador.exe" --servico' <<<"$config" || fail "registered as: $config"
grep -q 'Start.*0x2$' <<<"$config" || fail "not started with Windows: $config"
grep -q 'ObjectName.*NT AUTHORITY\\LocalService' <<<"$config" || fail "not as LocalService: $config"
served
[ "$(service_state | cut -d' ' -f1)" = 4 ] || fail "not running: $(service_state)"

# The machine's settings, in the folder the installer made and reserved for
# the administrators: Wine keeps access rules only as Unix mode bits, where
# the installer's show as nothing for the others (a folder merely made would
# be open to their reading, 0755), and the program's own check passes it
# (planted_settings_refused shows a folder open to all refused).
[ -d "$settings" ] || fail "the installer made no $settings"
[ "$(stat -c %a "$settings" | cut -c3)" = 0 ] || fail "the installer's access rules are not on $settings: $(stat -c %a "$settings")"
printf 'porta = 278\r\nmensagem1 = Servico\r\n' >"$settings/lumicador.conf"
# The check reads what the service reads.
checked=$(run "$installed/lumicador.exe" --verificar 2>&1 | tr -d '\r' || true)
LC_ALL=C grep -a -q '^ok .*lidas de C:.ProgramData.Lumicador.lumicador.conf' <<<"$checked" || fail "the settings file was not read: $checked"
stopped
[ "$(service_state)" = "1 0 0" ] || fail "a stop did not end well: $(service_state)"
run sc start Lumicador >/dev/null
served '53 65 72 76 69 63 6F' # "Servico"
grep -q '^ConfigLpt(632,500)$' "$log" || fail "the settings file's port was not used"
# Serving, the port it serves and the service itself are as they should be.
checked=$(run "$installed/lumicador.exe" --verificar 2>&1 | tr -d '\r' || true)
LC_ALL=C grep -a -q '^ok    porta 278: servida pelo servi.o Lumicador, processo [0-9]' <<<"$checked" \
    || fail "the port the service serves was not ok: $checked"
LC_ALL=C grep -a -q '^ok    in.cio: o servi.o do Windows Lumicador .*inicia com o Windows; em execu..o, processo [0-9]' <<<"$checked" \
    || fail "the service was not what starts the program: $checked"
# Where Windows gives the service's account a profile of its own (Wine runs
# services as the user), the check reads that account's settings file and
# names its log folder.
profiles='HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList\S-1-5-19'
run reg add "$profiles" /v ProfileImagePath /t REG_EXPAND_SZ /d '%SystemRoot%\ServiceProfiles\LocalService' /f >/dev/null
account="$WINEPREFIX/drive_c/windows/ServiceProfiles/LocalService/AppData/Roaming/Lumicador"
mkdir -p "$account"
printf 'porta = 2bc\r\n' >"$account/lumicador.conf"
checked=$(run "$installed/lumicador.exe" --verificar 2>&1 | tr -d '\r' || true)
run reg delete "$profiles" /f >/dev/null
rm -r "$WINEPREFIX/drive_c/windows/ServiceProfiles"
LC_ALL=C grep -a -q '^ok    configura..es do servi.o (NT AUTHORITY.LocalService): lidas de C:.ProgramData.Lumicador.lumicador.conf, depois C:.windows.ServiceProfiles.LocalService.AppData.Roaming.Lumicador.lumicador.conf' <<<"$checked" \
    || fail "the service account's settings file was not read: $checked"
LC_ALL=C grep -a -q '^ok    registro do servi.o (NT AUTHORITY.LocalService): C:.windows.ServiceProfiles.LocalService.AppData.Local.Lumicador' <<<"$checked" \
    || fail "the service account's log folder was not named: $checked"

# Killed, it serves again when started again: on Windows the service
# manager's recovery action does that after 5 s; Wine's carries none out.
run taskkill /f /im lumicador.exe >/dev/null 2>&1
for _ in $(seq 50); do [ -z "$(running)" ] && break; sleep 0.2; done
[ -z "$(running)" ] || fail "the service's program was not killed"
run sc start Lumicador >/dev/null
served '53 65 72 76 69 63 6F'

# A start it refuses (the catalogue is not there), or a bad settings file
# (told in no dialog, which nobody would close), ends it with a failure status
# and the program's exit code as the service's own.
stopped
# fails_with CODE SETTINGS: the state, Windows' code and the service's after a start.
fails_with() {
    printf '%s\r\n' "$2" >"$settings/lumicador.conf"
    run sc start Lumicador >/dev/null 2>&1 || true
    for _ in $(seq 100); do [ -z "$(running)" ] && break; sleep 0.2; done
    [ "$(service_state)" = "1 1066 $1" ] || fail "with \"$2\", not ended as failed with $1 (state, codes): $(service_state)"
}
fails_with 1 'catalogo = C:\nao-existe.db'
fails_with 2 'prota = 3BC'
# Nobody reads a service's standard error: the reason is in its log.
find "$WINEPREFIX/drive_c" -name 'lumicador-*.log' -exec grep -a -l 'o Lumicador não iniciou: .*prota' {} + >/dev/null 2>&1 \
    || fail "the bad settings file's reason is in no log of the service"
rm "$settings/lumicador.conf"
before=$(starts)

# Installed again with no component option (an upgrade), the service stays
# and serves again; installed with the program alone, it is stopped and
# removed; with it again, it serves; then the uninstaller stops and removes it.
run sc start Lumicador >/dev/null
served
run "$1" /S
grep -q 'ImagePath.*lumicador.exe" --servico' <<<"$(run reg query "$service_key" 2>/dev/null | tr -d '\r')" \
    || fail "installed again with no component option, the service went"
served
run "$1" /S /SOMENTE-PROGRAMA
[ -z "$(running)" ] || fail "installed again without the service, its program still runs"
! run reg query "$service_key" >/dev/null 2>&1 || fail "installed again without the service, it stayed registered"
run "$1" /S /SERVICO
served
run "$installed/desinstalar.exe" /S
for _ in $(seq 60); do [ -e "$installed/lumicador.exe" ] || break; sleep 0.5; done
[ -z "$(running)" ] || fail "uninstalled, the service's program still runs"
! run reg query "$service_key" >/dev/null 2>&1 || fail "uninstalled, the service stayed registered"
echo "the service installed, served, came back, failed as told, and was removed"
