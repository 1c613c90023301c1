#!/usr/bin/env bash
# A settings file with a bad line under Wine: the file and the line are said
# on stderr and in a dialog (the program waits on it, so it is ended here once
# the message is out), and the service never starts. The file is read from a
# folder of the prefix's, which only this user writes: one below a folder
# other users can write (the clone's, under /tmp) is refused for that alone.
#   check_settings_file.sh PROGRAM SETTINGS
set -euo pipefail
# shellcheck disable=SC1090
source "$LUMICADOR_WINE_STATE"
work=$(mktemp -d)
cp "$2" "$WINEPREFIX/drive_c/configuracao-ruim.conf"
"$(dirname "$0")/wine-run" "$1" --config 'C:\configuracao-ruim.conf' 2>"$work/err" >/dev/null &
program=$!
trap 'kill "$program" 2>/dev/null || true; rm -rf "$work" "$WINEPREFIX/drive_c/configuracao-ruim.conf"' EXIT
for _ in $(seq 300); do
    grep -q 'linha 2: "prota"' "$work/err" && { echo "said: $(tr -d '\r' <"$work/err")"; exit 0; }
    kill -0 "$program" 2>/dev/null || break
    sleep 0.2
done
echo "not said; stderr was: $(cat "$work/err")"
exit 1
