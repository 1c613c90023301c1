#!/usr/bin/env bash
# The installer's pages as a technician goes through them with the keyboard
# (Enter on each page's default button: licence, components, folder): for a
# folder outside Program Files a warning comes before anything is installed,
# and cancelling it keeps the folder page; for Program Files none comes, and
# the installation runs to its last page. The start at logon and the service
# are never both chosen. Installed again, the page starts from what is
# installed.
#   check_installer_pages.sh SETUP
set -euo pipefail
# shellcheck disable=SC1090
source "$LUMICADOR_WINE_STATE"
here=$(dirname "$0")
source "$(dirname "$0")/../harness/checks.sh"
setup=$(basename "$1")
cleanup() {
    "$here/wine-run" taskkill /f /im "$setup" >/dev/null 2>&1 || true
    (cd / && "$here/wine-run" 'C:\Program Files\Lumicador\desinstalar.exe' /S >/dev/null 2>&1) || true
    rm -rf "$WINEPREFIX/drive_c/Lojas"
}
trap cleanup EXIT

# The installer's windows: its own, and a message box over it.
windows() { xdotool search --name '^Instala.* do Lumicador' 2>/dev/null || true; }
start() {
    (cd / && setsid "$here/wine-run" "$@" >/dev/null 2>&1 &)
    for _ in $(seq 100); do [ -n "$(windows)" ] && return 0; sleep 0.2; done
    fail "the installer showed no window"
}
# The key on the installer's window, then time for the next page.
press() {
    xdotool windowfocus --sync "$(windows | head -1)" key "$1"
    sleep 1.5
}
pages_to_folder_and_install() { press Return && press Return && press Return; }

start "$1" '/D=C:\Lojas\Lumicador'
pages_to_folder_and_install
[ "$(windows | wc -l)" -eq 2 ] || fail "no warning for C:\\Lojas\\Lumicador"
sleep 1
xdotool windowfocus --sync "$(windows | tail -1)" key Escape # on the warning
for _ in $(seq 25); do [ "$(windows | wc -l)" -eq 1 ] && break; sleep 0.2; done
[ "$(windows | wc -l)" -eq 1 ] || fail "the warning, cancelled, did not go"
[ ! -e "$WINEPREFIX/drive_c/Lojas/Lumicador" ] || fail "installed into C:\\Lojas\\Lumicador although cancelled"
"$here/wine-run" taskkill /f /im "$setup" >/dev/null 2>&1
for _ in $(seq 50); do [ -z "$(windows)" ] && break; sleep 0.2; done

# For Program Files, with the start at logon and then the service chosen
# (Space on the components' list, which has the focus): the service takes
# the start at logon's place, since both would serve the same port.
start "$1"
press Return
xdotool key Down Down space Down space
sleep 0.5
press Return && press Return
for _ in $(seq 100); do
    [ "$(windows | wc -l)" -lt 2 ] || fail "a message came for Program Files"
    [ -f "$WINEPREFIX/drive_c/Program Files/Lumicador/desinstalar.exe" ] && break
    sleep 0.2
done
[ -f "$WINEPREFIX/drive_c/Program Files/Lumicador/desinstalar.exe" ] || fail "not installed into Program Files"
service() { "$here/wine-run" reg query 'HKLM\System\CurrentControlSet\Services\Lumicador' >/dev/null 2>&1; }
for _ in $(seq 100); do service && break; sleep 0.2; done
service || fail "the service, chosen last, was not installed"
! "$here/wine-run" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Run' /v Lumicador >/dev/null 2>&1 \
    || fail "the start at logon stayed chosen beside the service"
# Installed again by keyboard, Enter on every page: the components page
# starts from what is installed, so the service stays.
"$here/wine-run" taskkill /f /im "$setup" >/dev/null 2>&1
for _ in $(seq 50); do [ -z "$(windows)" ] && break; sleep 0.2; done
rm "$WINEPREFIX/drive_c/Program Files/Lumicador/desinstalar.exe"
start "$1"
pages_to_folder_and_install
for _ in $(seq 100); do
    [ -f "$WINEPREFIX/drive_c/Program Files/Lumicador/desinstalar.exe" ] && break
    sleep 0.2
done
sleep 2
service || fail "installed again by keyboard, the service went"
# Asked for both silently, it installs neither and says so by its status.
"$here/wine-run" taskkill /f /im "$setup" >/dev/null 2>&1
status=0
(cd / && "$here/wine-run" "$1" /S /INICIAR /SERVICO) || status=$?
[ "$status" -eq 2 ] || fail "/INICIAR with /SERVICO ended with status $status"
echo "warned for C:\\Lojas\\Lumicador, not for Program Files; the service and the start at logon never both"
