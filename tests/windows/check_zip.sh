#!/usr/bin/env bash
# The zip's programs start from wherever the zip is unpacked, whatever the
# current directory: the program prints its version, the catalogue tool
# answers for a catalogue that is not there, and the simulator (a window
# only) is still running after 5 s.
#   check_zip.sh ZIP
set -euo pipefail
wine_run=$(cd "$(dirname "$0")" && pwd)/wine-run
run() { (cd / && "$wine_run" "$@" 2>&1 | tr -d '\r'); }
folder=$(mktemp -d -p "$(dirname "$1")")
trap 'rm -rf "$folder"' EXIT
cmake -E chdir "$folder" cmake -E tar xf "$1"
unpacked=$(dirname "$(find "$folder" -name lumicador.exe)")
version=$(run "$unpacked/lumicador.exe" --version)
grep -q '1\.0' <<<"$version" || { echo "lumicador.exe --version gave: $version"; exit 1; }
echo "lumicador.exe: $version"
answer=$(run "$unpacked/lumicador-catalogo.exe" consultar 'C:\nao-ha\produtos.db' 1 || true)
grep -q 'nao-ha' <<<"$answer" || { echo "lumicador-catalogo.exe gave: $answer"; exit 1; }
echo "lumicador-catalogo.exe: $answer"
status=0
(cd / && timeout 5 "$wine_run" "$unpacked/lumicador-simulador.exe" >/dev/null 2>&1) || status=$?
[ "$status" -eq 124 ] || { echo "lumicador-simulador.exe ended by itself (status $status)"; exit 1; }
echo "lumicador-simulador.exe: running after 5 s"
