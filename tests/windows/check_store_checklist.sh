#!/usr/bin/env bash
# The Windows store guide (docs/loja-windows.md), followed step by step on a fresh
# prefix: the installer, the vendor's 32-bit UlmexLpt.dll (here the recording
# one) beside the program, the example settings file copied to
# %PROGRAMDATA%\Lumicador and its port and catalogue set, the catalogue
# imported where the service reads it, the installer again with the service;
# then, in cmd in the program's folder, "lumicador --verificar" says ok on
# every line, with the service running through the 32-bit bridge.
#   check_store_checklist.sh SETUP DRIVER_X86 EXPORT.csv
set -euo pipefail
# shellcheck disable=SC1090
source "$LUMICADOR_WINE_STATE"
here=$(cd "$(dirname "$0")" && pwd)
run() { (cd / && "$here/wine-run" "$@"); }
source "$(dirname "$0")/../harness/checks.sh"
installed="$WINEPREFIX/drive_c/Program Files/Lumicador"
settings="$WINEPREFIX/drive_c/ProgramData/Lumicador"
# Wine ends its services with the session's last program: one is kept open.
(cd / && setsid "$here/wine-run" notepad >/dev/null 2>&1 &)
cleanup() {
    run "$installed/desinstalar.exe" /S >/dev/null 2>&1 || true
    run taskkill /f /im notepad.exe >/dev/null 2>&1 || true
    rm -rf "$installed" "$settings"
}
trap cleanup EXIT

# 1-2. The installer, then the vendor's DLL in the program's folder.
run "$1" /S || fail "the installation ended with status $?"
cp "$2" "$installed/UlmexLpt.dll"
# 7-8. The settings, from the example: the port and the catalogue set; the
# catalogue imported where the service reads it.
cp "$installed/lumicador.conf.exemplo" "$settings/lumicador.conf"
sed -i 's/^#porta = 378/porta = 278/; s/^#catalogo = C:/catalogo = C:/' "$settings/lumicador.conf"
grep -a -q '^catalogo = C:\\ProgramData\\Lumicador\\produtos.db' "$settings/lumicador.conf" \
    || fail "the example names no catalogue in C:\\ProgramData\\Lumicador"
imported=$(run "$installed/lumicador-catalogo.exe" importar "Z:${3//\//\\}" 'C:\ProgramData\Lumicador\produtos.db' 2>&1) \
    || fail "the import failed: $imported"
# 9. The installer again, with the service.
run "$1" /S /SERVICO || fail "the installation with the service ended with status $?"
state=""
for _ in $(seq 50); do
    state=$(run sc query Lumicador 2>/dev/null | tr -d '\r' | awk '/STATE/ { print $3 }')
    [ "$state" = 4 ] && break
    sleep 0.2
done
[ "$state" = 4 ] || fail "the service is not running: $state"
# 10. The check, in cmd, in the program's folder.
# shellcheck source=typed-in-cmd.sh
source "$here/typed-in-cmd.sh"
shown=$(typed_in_cmd 'C:\Program Files\Lumicador' 'lumicador --verificar') \
    || fail "lumicador --verificar ended with status $?: $shown"
shown=$(tr -d '\r' <<<"$shown")
grep -q '^ok    driver: C:.Program Files.Lumicador.UlmexLpt.dll (32 bits, pela ponte lumicador-ponte)' <<<"$shown" \
    && grep -q 'ok    porta 278: servida pelo serviço Lumicador, processo ' <<<"$shown" \
    && grep -q 'ok    catálogo: 3 produtos' <<<"$shown" \
    && grep -q 'Tudo certo.' <<<"$shown" || fail "the checklist: $shown"
echo "the store's checklist, followed as written, ends with every line ok"
