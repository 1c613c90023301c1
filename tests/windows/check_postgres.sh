#!/usr/bin/env bash
# A chain's catalogue on PostgreSQL, read by the Windows programs under Wine
# over TCP on the loopback, with TLS and the server's certificate checked
# (verify-full), the passwords where libpq looks on Windows
# (%APPDATA%\postgresql\pgpass.conf): an import with COPY; a lookup straight
# and through PgBouncer; the certificate's name checked; then the program
# itself serving through the pooler with a local copy: a code typed while the
# server runs, while it is stopped (the copy answers) and after it started
# again with a new price (the server answers).
#   check_postgres.sh CATALOG_TOOL PROGRAM DRIVER PGCLUSTER_SCRIPT
set -euo pipefail
# shellcheck disable=SC1090
source "$LUMICADOR_WINE_STATE"
tool=$1 program=$2 driver=$3 cluster=$4
run=$(dirname "$0")/wine-run
# shellcheck source=recordedtext.sh
source "$(dirname "$0")/recordedtext.sh"
work=$(mktemp -d /tmp/lumicador-pgwin.XXXXXX)
state=$work/cluster.env
port=55436 pooler=55437
# The program's folder, and the copy's, in the prefix: the user's own.
folder=$WINEPREFIX/drive_c/lumicador-pg
appdata=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming
started=""
cleanup() {
    [ -n "$started" ] && { kill -9 "$started" 2>/dev/null || true; wait "$started" 2>/dev/null || true; }
    "$cluster" remove "$state" >/dev/null 2>&1 || true
    rm -rf "$work" "$folder" "$appdata/postgresql"
}
trap cleanup EXIT
failures=0
check() { # check CASE PATTERN TEXT
    if grep -q -- "$2" <<<"$3"; then echo "PASS: $1"; else echo "FAIL: $1: $3"; failures=$((failures + 1)); fi
}

# A CA of the chain's own, and the server's certificate for localhost.
"$cluster" ca "$work"
PGCLUSTER_PORT=$port PGCLUSTER_POOLER_PORT=$pooler PGCLUSTER_TLS=$work "$cluster" start "$state" 127.0.0.1
# shellcheck disable=SC1090
source "$state"
passfile=$PGPASSFILE
unset PGPASSFILE
mkdir -p "$appdata/postgresql"
cp "$passfile" "$appdata/postgresql/pgpass.conf"

tls="sslmode=verify-full&sslrootcert=Z:$work/ca.crt"
head_office="postgresql://postgres@localhost:$port/lumicador?$tls"
# What the catalogue tool says (in the ANSI code page, 1252 here).
tool_says() { timeout 120 "$run" "$tool" "$@" 2>&1 | tr -d '\r' | iconv -f cp1252 -t utf-8 || true; }
import() { # import CODE DESCRIPTION PRICE
    printf '%s,%s,"%s"\r\n' "$1" "$2" "$3" >"$work/produtos.csv"
    tool_says importar "Z:$work/produtos.csv" "$head_office"
}

check "an import with COPY" "1 produto importado" "$(import 7891000100103 'Açúcar refinado 1kg' 4,59)"
# The stores' reader may read it (later imports carry that over).
PGPASSFILE=$passfile psql -h "$PGHOST" -p "$port" -U postgres -d lumicador -q -v ON_ERROR_STOP=1 \
    -c "GRANT SELECT ON produtos TO leitor" >/dev/null
check "a lookup straight" 'R\$ 4,59' \
    "$(tool_says consultar "postgresql://leitor@localhost:$port/lumicador?$tls" 7891000100103)"
check "a lookup through PgBouncer" 'R\$ 4,59' \
    "$(tool_says consultar "postgresql://leitor@localhost:$pooler/lumicador?$tls" 7891000100103)"
check "a certificate of another name is refused" "é de localhost, não de 127.0.0.1" \
    "$(tool_says consultar "postgresql://leitor@127.0.0.1:$port/lumicador?$tls" 7891000100103)"

# The program, on the recording driver, through the pooler with a local copy.
mkdir -p "$folder"
cp "$program" "$folder/lumicador.exe"
cp "$driver" "$folder/UlmexLpt.dll"
log=$folder/chamadas.txt keys=$folder/teclas.txt
: >"$log"
: >"$keys"
RECORDER_LOG='C:\lumicador-pg\chamadas.txt' RECORDER_KEYS_FILE='C:\lumicador-pg\teclas.txt' \
    "$run" 'C:\lumicador-pg\lumicador.exe' --iniciar --catalogo "postgresql://leitor@localhost:$pooler/lumicador?$tls" \
    --copia-local 'C:\lumicador-pg\copia.db' >"$work/saida.txt" 2>&1 &
started=$!
shown() {
    shown_on "$log" 0 "$@" || { echo "the program said: $(tr -d '\r' <"$work/saida.txt" | iconv -f cp1252 -t utf-8)"; return 1; }
}
type_code() { type_on "$keys" 0 7891000100103; }
wait_for_file() {
    for _ in $(seq 300); do [ -f "$1" ] && return 0; sleep 0.2; done
    return 1
}

shown "Passe o Produto" 1 || exit 1
type_code
check "the program's lookup through PgBouncer" "yes" "$(shown 'R$ 4,59' 1 && echo yes)"
wait_for_file "$folder/copia.db.versao" || echo "FAIL: no local copy was made"
"$cluster" stop "$state"
type_code
check "the local copy answers while the server is out" "yes" "$(shown 'R$ 4,59' 2 && echo yes)"
"$cluster" again "$state"
check "an import after the server came back" "1 produto importado" "$(import 7891000100103 'Acucar refinado 1kg' 5,00)"
# For a second after its last failed login to the server (server_login_retry)
# the pooler turns its clients away, and the copy answers them: a code typed
# after that gets the server's price.
sleep 2
type_code
check "the server answers again, with the new price" "yes" "$(shown 'R$ 5,00' 1 && echo yes)"
[ "$failures" -eq 0 ]
