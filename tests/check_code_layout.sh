#!/usr/bin/env bash
# The program's code laid out as .clang-format says: clang-format changes
# nothing in it. The tests are left out (tests/.clang-format).
#   check_code_layout.sh SOURCE_DIR
set -euo pipefail
cd "$1"
command -v clang-format >/dev/null || { echo "FAIL: clang-format is not installed"; exit 1; }
mapfile -d '' files < <(find . \( -path ./tests -o -path './build*' -o -path './.*' \) -prune \
    -o \( -name '*.cpp' -o -name '*.h' \) -type f -print0)
[ "${#files[@]}" -gt 100 ] || { echo "FAIL: only ${#files[@]} source files found in $1"; exit 1; }
clang-format --dry-run --Werror "${files[@]}"
echo "${#files[@]} files laid out as .clang-format says"
