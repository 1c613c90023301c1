#!/usr/bin/env bash
# The program itself beside a driver library and its bridge, started with the
# service on; then "Termina" and "Inicia" pressed in its window (the start
# button has the focus) three times. Every start must configure the port again
# and then write terminal 0's display.
#   check_restarts.sh PROGRAM DRIVER BRIDGE
set -euo pipefail
# shellcheck disable=SC1090
source "$LUMICADOR_WINE_STATE"
folder="$WINEPREFIX/drive_c/reinicios"
rm -rf "$folder" && mkdir -p "$folder"
cp "$1" "$folder/lumicador.exe"
cp "$2" "$folder/UlmexLpt.dll"
cp "$3" "$folder/lumicador-ponte.exe"
log="$folder/chamadas.txt"
: >"$log"

RECORDER_LOG='C:\reinicios\chamadas.txt' "$(dirname "$0")/wine-run" 'C:\reinicios\lumicador.exe' --iniciar \
    >"$folder/saida.txt" 2>&1 &
program=$!
trap 'kill -9 "$program" 2>/dev/null || true; wait "$program" 2>/dev/null || true; rm -rf "$folder"' EXIT

# served N: the port configured N times, and terminal 0's display cleared after the last.
served() {
    awk -v n="$1" '$0 == "ConfigLpt(888,500)" { c++ } c >= n && $0 == "Dll_Clear(0)" { ok = 1 } END { exit !ok }' "$log"
}
# wait_served N: up to 60 s.
wait_served() {
    for _ in $(seq 300); do
        served "$1" && return 0
        kill -0 "$program" 2>/dev/null || break
        sleep 0.2
    done
    echo "FAIL: start $1 did not serve. The calls: $(tr '\n' ' ' <"$log")"
    echo "The program said: $(tr -d '\r' <"$folder/saida.txt")"
    return 1
}
# The space bar on the window's focused button.
press() {
    xdotool windowfocus --sync "$window" key space
    sleep 1
}

# What runs the bridge of this prefix: a 32-bit program, or the emulator of one.
# shellcheck source=prefix-processes.sh
source "$(dirname "$0")/prefix-processes.sh"
bridge_runner() {
    local pid
    pid=$(prefix_processes 'reinicios.lumicador-ponte\.exe' | head -n 1)
    [ -n "$pid" ] && echo "$(readlink "/proc/$pid/exe"): $(file -bL "/proc/$pid/exe" | cut -d, -f1-2)"
    return 0
}

wait_served 1
window=$(xdotool search --name '^Lumicador de Pre' | head -n 1)
[ -n "$window" ] || { echo "FAIL: the program's window is not on the display"; exit 1; }
echo "start 1 served (--iniciar)"
runner=$(bridge_runner)
case "$runner" in
*": ELF 32-bit"* | */qemu-i386:*) echo "the bridge runs in $runner" ;;
*) echo "FAIL: the bridge does not run as 32-bit code: ${runner:-no bridge process}"; exit 1 ;;
esac
for start in 2 3 4; do
    press # "Termina"
    press # "Inicia"
    wait_served "$start"
    echo "start $start served"
done
