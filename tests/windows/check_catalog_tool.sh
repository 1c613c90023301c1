#!/usr/bin/env bash
# lumicador-catalogo on Windows: an export imported into a SQLite catalogue in
# a Windows path, a code looked up in it, and a PostgreSQL source refused with
# a message that says this build reads SQLite only.
#   check_catalog_tool.sh lumicador-catalogo.exe EXPORT.csv
set -euo pipefail
run() { "$(dirname "$0")/wine-run" "$@" 2>&1 | tr -d '\r'; }
folder=$(mktemp -d -p "$(dirname "$1")")
trap 'rm -rf "$folder"' EXIT
catalogue="Z:${folder//\//\\}\\produtos.db" # a Windows path

run "$1" importar "$2" "$catalogue"
looked_up=$(run "$1" consultar "$catalogue" 42)
grep -q 'R\$ 1.234,56' <<<"$looked_up" || { echo "consultar 42 gave: $looked_up"; exit 1; }

status=0
refused=$(run "$1" consultar postgresql://servidor/loja 42) || status=$?
[ "$status" -ne 0 ] || { echo "a PostgreSQL source was not refused"; exit 1; }
grep -q 'SQLite (um arquivo .db)' <<<"$refused" || { echo "the refusal says: $refused"; exit 1; }
echo "imported, looked up, and PostgreSQL refused: $refused"
