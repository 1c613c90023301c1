#!/usr/bin/env bash
# The machine-wide settings file (%ProgramData%\Lumicador\lumicador.conf) in a
# folder every user may write to, as another user could have planted it, is
# refused with the reason, and read once the folder is the administrators'
# (here: this user's, with nobody else writing). Its one line is bad, so that a
# file read says so by its line.
#   check_planted_settings.sh PROGRAM
set -euo pipefail
# shellcheck disable=SC1090
source "$LUMICADOR_WINE_STATE"
folder="$WINEPREFIX/drive_c/ProgramData/Lumicador"
[ ! -e "$folder" ] || { echo "FAIL: $folder is there already"; exit 1; }
trap 'rm -rf "$folder"' EXIT
mkdir -p "$folder"
printf 'prota = 3BC\r\n' >"$folder/lumicador.conf"

# What the setup check says of the settings (its report is in the ANSI code page).
said() {
    timeout 120 "$(dirname "$0")/wine-run" "$1" --verificar 2>&1 | tr -d '\r' | grep -a "lumicador.conf" || true
}

# expect CASE PATTERN TEXT: whether what was said matches (the report's bytes as they are).
failures=0
expect() {
    if LC_ALL=C grep -a -q "$2" <<<"$3"; then
        echo "PASS: $1"
    else
        echo "FAIL: $1: $3"; failures=$((failures + 1))
    fi
}

chmod 0777 "$folder"
expect "a folder open to all is refused" "pode ser lido: .*Everyone.*administradores" "$(said "$1")"
chmod 0755 "$folder"
expect "a folder nobody else writes is read" 'linha 1: "prota"' "$(said "$1")"
[ "$failures" -eq 0 ]
