#!/usr/bin/env bash
# A driver library beside the program, in a folder that every user may write
# to, is refused, and not loaded by another way either (through the system's
# own search, which starts at the program's folder).
#   check_unsafe_folder.sh PROBE DRIVER
set -euo pipefail
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
chmod 0777 "$folder"
cp "$1" "$2" "$folder/"
"$(dirname "$0")/wine-run" "$folder/$(basename "$1")"
