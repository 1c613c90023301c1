#!/usr/bin/env bash
# The program typed in cmd.exe: "lumicador" is lumicador.com, the same
# program for a console, which cmd waits for and whose exit status it keeps;
# its checklist reaches the console as characters, and a file it is
# redirected to in the console's code page (850 in Brazil), where the
# windowed lumicador.exe wrote the ANSI one (1252). cmd runs on a terminal of
# its own (script), as under Windows in a console window; what a real
# console window draws, only Windows shows.
#   check_console.sh LUMICADOR_COM
set -euo pipefail
# shellcheck disable=SC1090
source "$LUMICADOR_WINE_STATE"
here=$(cd "$(dirname "$0")" && pwd)
source "$(dirname "$0")/../harness/checks.sh"
# The programs' folder in the prefix, where wine-prefix linked the build's.
build=${LUMICADOR_WINE_BUILDS[0]}
inside=$(dirname "${1#"$build"/}")
folder="C:\\lumicador\\$(basename "$build")\\${inside//\//\\}"
out="$WINEPREFIX/drive_c/verificado.txt" shown=$(mktemp)
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
cleanup() {
    rm -f "$out" "$shown" "$WINEPREFIX/drive_c/bom.conf"
    "$here/wine-run" reg delete "$run_key" /v Lumicador /f >/dev/null 2>&1 || true
}
trap cleanup EXIT

# Its subsystem: the console's (3), where lumicador.exe's is the windows' (2).
subsystem() { x86_64-w64-mingw32-objdump -p "$1" | awk '/^Subsystem/ { print $2 }'; }
[ "$(subsystem "$1")" = 00000003 ] || fail "lumicador.com is not a console program: $(subsystem "$1")"
[ "$(subsystem "$(dirname "$1")/lumicador.exe")" = 00000002 ] || fail "lumicador.exe is not a windowed program"

# in_cmd COMMAND: COMMAND typed in cmd, in the programs' folder, on a
# terminal; what the terminal showed goes to $shown, cmd's exit status (the
# program's) to $status.
# shellcheck source=typed-in-cmd.sh
source "$here/typed-in-cmd.sh"
in_cmd() {
    status=0
    typed_in_cmd "$folder" "$1" >"$shown" || status=$?
}

in_cmd 'lumicador --verificar --config C:\nada.conf'
[ "$status" -eq 1 ] || fail "a failed check ended with status $status in cmd"
grep -q 'ERRO  configurações: O arquivo de configuração C:.nada.conf' "$shown" \
    || fail "the console did not show the checklist as written: $(cat "$shown")"

in_cmd 'lumicador --verificar --config C:\nada.conf > C:\verificado.txt'
[ "$status" -eq 1 ] || fail "redirected, a failed check ended with status $status"
# "configurações" in code page 850: ç is 87, õ is E4.
head -c 20 "$out" | od -An -tx1 | tr -d ' \n' | grep -q '^4552524f2020636f6e666967757261' \
    && head -c 20 "$out" | od -An -tx1 | tr -d ' \n' | grep -q '87e46573' \
    || fail "the redirected checklist is not in code page 850: $(head -c 40 "$out" | od -c)"

printf 'porta = 2e8\r\n' >"$WINEPREFIX/drive_c/bom.conf"
"$here/wine-run" reg add "$run_key" /v Lumicador /d 'lumicador.exe --iniciar' /f >/dev/null
in_cmd 'lumicador --verificar --config C:\bom.conf'
[ "$status" -eq 0 ] || fail "a good check ended with status $status in cmd: $(cat "$shown")"
echo "lumicador.com shows its checklist in cmd, in the console's code page, and ends with its status"
