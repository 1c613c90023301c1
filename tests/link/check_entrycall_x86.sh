#!/usr/bin/env bash
# Builds the bridge's 32-bit entry call into a small 32-bit x86 Linux program
# and runs it under qemu's user-mode emulator: this machine runs no 32-bit
# code of its own, and the code that calls entry points is the same on 32-bit
# Windows.
#   check_entrycall_x86.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
i686-linux-gnu-g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -static -I"$source_dir" \
    -o "$work/entrycall_x86_check" \
    "$source_dir/tests/link/entrycall_x86_check.cpp" "$source_dir/link/bridge/entrycall_x86.S"
qemu-i386 "$work/entrycall_x86_check"
