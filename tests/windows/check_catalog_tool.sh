#!/usr/bin/env bash
# lumicador-catalogo on Windows: an export imported into a SQLite catalogue in
# a Windows path, and a code looked up in it (PostgreSQL: check_postgres.sh).
#   check_catalog_tool.sh lumicador-catalogo.exe EXPORT.csv
set -euo pipefail
run() { "$(dirname "$0")/wine-run" "$@" 2>&1 | tr -d '\r'; }
folder=$(mktemp -d -p "$(dirname "$1")")
trap 'rm -rf "$folder"' EXIT
catalogue="Z:${folder//\//\\}\\produtos.db" # a Windows path

run "$1" importar "$2" "$catalogue"
looked_up=$(run "$1" consultar "$catalogue" 42)
grep -q 'R\$ 1.234,56' <<<"$looked_up" || { echo "consultar 42 gave: $looked_up"; exit 1; }

echo "imported and looked up: $looked_up"
