#!/usr/bin/env bash
# The 32-bit bridge, as stores get it: a PE file for i386 that imports nothing
# but Windows' own libraries.
#   check_bridge_x86.sh lumicador-ponte.exe
set -euo pipefail
headers=$(i686-w64-mingw32-objdump -p "$1")
grep -q 'file format pei-i386' <<<"$headers" || { echo "$1 is not a 32-bit (i386) program"; exit 1; }
imports=$(sed -n 's/^\tDLL Name: //p' <<<"$headers" | tr '[:upper:]' '[:lower:]' | sort -u)
others=$(grep -vxE 'kernel32\.dll|advapi32\.dll|shell32\.dll|user32\.dll|msvcrt\.dll|ntdll\.dll' <<<"$imports" || true)
if [ -n "$others" ]; then
    echo "$1 imports libraries that are not Windows' own:"
    echo "$others"
    exit 1
fi
echo "$1: i386, imports $(echo $imports)"
