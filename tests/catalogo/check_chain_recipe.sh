#!/usr/bin/env bash
# The chain recipe as the README gives it, on a fresh cluster: the SQL that
# makes the database and the roles, TLS with the server's certificate checked
# (verify-full) on both sides, each side's password in its own .pgpass; the
# head office imports (twice: the stores keep their right to read), a store
# looks up and cannot write; no password and a database that does not exist
# are said as such.
#   check_chain_recipe.sh CATALOG_TOOL RECIPE_SQL PGCLUSTER_SCRIPT CSV PROGRAM
set -euo pipefail
tool=$1 recipe=$2 cluster=$3 csv=$4 program=$5
work=$(mktemp -d /tmp/lumicador-rede.XXXXXX)
state=$work/cluster.env
port=55433
cleanup() { "$cluster" remove "$state" >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

PGCLUSTER_PORT=$port "$cluster" start "$state" 127.0.0.1
# shellcheck disable=SC1090
source "$state"
superuser() { PGPASSFILE=$PGPASSFILE psql -h "$PGHOST" -p "$port" -U postgres -q -v ON_ERROR_STOP=1 "$@"; }

# A CA of the chain's own, and the server's certificate for localhost.
"$cluster" ca "$work"
install -m 600 "$work/server.key" "$PGDATA_DIR/server.key"
install -m 644 "$work/server.crt" "$PGDATA_DIR/server.crt"
[ "$(id -u)" -eq 0 ] && chown postgres: "$PGDATA_DIR/server.key" "$PGDATA_DIR/server.crt"
superuser -d postgres -c "ALTER SYSTEM SET ssl = on" -c "SELECT pg_reload_conf()" >/dev/null

# The recipe itself, on a server without the test cluster's own database.
superuser -d postgres -c "DROP DATABASE lumicador"
matriz_pw=$(openssl rand -hex 12) loja_pw=$(openssl rand -hex 12)
LUMICADOR_SENHA_MATRIZ="$matriz_pw" LUMICADOR_SENHA_LOJA="$loja_pw" superuser -d postgres -f "$recipe" >/dev/null
# .pgpass lines: host:port:database:user:password, the file in mode 0600.
printf 'localhost:%s:lumicador:matriz:%s\n' "$port" "$matriz_pw" >"$work/matriz.pgpass"
printf 'localhost:%s:*:loja:%s\n' "$port" "$loja_pw" >"$work/loja.pgpass"
chmod 600 "$work/matriz.pgpass" "$work/loja.pgpass"
tls="sslmode=verify-full&sslrootcert=$work/ca.crt"
head_office="postgresql://matriz@localhost:$port/lumicador?$tls"
store="postgresql://loja@localhost:$port/lumicador?$tls"

for round in 1 2; do
    PGPASSFILE=$work/matriz.pgpass "$tool" importar "$csv" "$head_office" >"$work/import.out" 2>&1 \
        || { cat "$work/import.out" >&2; fail "import $round as the head office"; }
    ! grep -q NOTICE "$work/import.out" || fail "the import printed the server's notices"
    PGPASSFILE=$work/loja.pgpass "$tool" consultar "$store" 7891000100103 >"$work/lookup.out" 2>&1 \
        || { cat "$work/lookup.out" >&2; fail "lookup as a store after import $round"; }
    grep -q 'R\$ 4,59' "$work/lookup.out" || { cat "$work/lookup.out" >&2; fail "the store's lookup gave no price"; }
done
if PGPASSFILE=$work/loja.pgpass psql "host=localhost port=$port dbname=lumicador user=loja sslmode=verify-full sslrootcert=$work/ca.crt" \
    -q -c "DELETE FROM produtos" >/dev/null 2>&1; then
    fail "a store could write to the catalogue"
fi
PGPASSFILE=/dev/null "$tool" consultar "$store" 42 >"$work/nopw.out" 2>&1 && fail "a lookup without a password worked"
grep -q '.pgpass' "$work/nopw.out" || { cat "$work/nopw.out" >&2; fail "no password: the message does not point to .pgpass"; }
PGPASSFILE=$work/loja.pgpass "$tool" consultar "postgresql://loja@localhost:$port/naoexiste?$tls" 42 >"$work/nodb.out" 2>&1 \
    && fail "a database that does not exist was read"
grep -q 'banco de dados não existe' "$work/nodb.out" || { cat "$work/nodb.out" >&2; fail "no word that the database does not exist"; }

# The setup check: prices read over the network without checking the
# server's certificate are an error, with the mode that does.
verified() {
    PGPASSFILE=$work/loja.pgpass "$program" --verificar --catalogo "postgresql://loja@localhost:$port/lumicador?$1" 2>&1 \
        | grep -a 'servidor:' || true
}
verified "sslmode=require&sslrootcert=$work/ca.crt" | grep -q '^ERRO  servidor: .*sslmode=require.*sslmode=verify-full' \
    || { verified "sslmode=require&sslrootcert=$work/ca.crt" >&2; fail "TLS that checks no certificate passed the setup check"; }
verified "$tls" | grep -q '^ok    servidor: direto ao servidor' \
    || { verified "$tls" >&2; fail "verify-full was not ok in the setup check"; }

# A store's own prices: imported by the head office, read by the store.
printf '7891000100103;Açúcar refinado 1kg;4,19\n' >"$work/loja12.csv"
PGPASSFILE=$work/matriz.pgpass "$tool" importar "$work/loja12.csv" "$head_office" --loja 12 >"$work/store.out" 2>&1 \
    || { cat "$work/store.out" >&2; fail "import of store 12's prices"; }
PGPASSFILE=$work/loja.pgpass "$tool" consultar "$store" 7891000100103 --loja 12 >"$work/lookup.out" 2>&1 \
    || { cat "$work/lookup.out" >&2; fail "lookup of store 12's price"; }
grep -q 'R\$ 4,19' "$work/lookup.out" || { cat "$work/lookup.out" >&2; fail "store 12 does not see its own price"; }

# A store's own login (the checklist's step 4), listed for its store: it
# reports for that store only, through relatorio_enviar, and cannot read the
# reports nor write the table itself; the head office reads them.
loja12_pw=$(openssl rand -hex 12)
superuser -d lumicador -v "senha=$loja12_pw" >/dev/null <<'SQL'
CREATE ROLE loja12 LOGIN IN ROLE loja;
ALTER ROLE loja12 PASSWORD :'senha';
ALTER ROLE loja12 SET statement_timeout = '2500ms';
ALTER ROLE loja12 SET default_transaction_read_only = on;
ALTER ROLE loja12 SET idle_in_transaction_session_timeout = '10s';
ALTER ROLE loja12 IN DATABASE lumicador SET search_path = catalogo;
INSERT INTO catalogo.lojas_logins VALUES ('loja12', '12');
SQL
printf 'localhost:%s:*:loja12:%s\n' "$port" "$loja12_pw" >"$work/loja12.pgpass"
chmod 600 "$work/loja12.pgpass"
as_store() {
    PGPASSFILE=$work/loja12.pgpass psql "host=localhost port=$port dbname=lumicador user=loja12 sslmode=verify-full sslrootcert=$work/ca.crt" \
        -q -v ON_ERROR_STOP=1 "$@"
}
batch="[{\"linha\":1,\"tipo\":\"batimento\",\"dia\":\"$(date +%F)\",\"quantidade\":1,\"momento\":\"$(date -u +%FT%TZ)\"}]"
report() { as_store -c "BEGIN READ WRITE" -c "SELECT relatorio_enviar('$1', gen_random_uuid()::text, '$batch')" -c "COMMIT"; }
report 12 >/dev/null || fail "a store could not report"
report 13 >/dev/null 2>&1 && fail "a store's login reported for another store"
as_store -c "SELECT count(*) FROM relatorio_lojas" >/dev/null 2>&1 && fail "a store could read the stores' reports"
as_store -c "BEGIN READ WRITE" -c "INSERT INTO relatorio_lojas (loja, lote, linha, tipo, dia, quantidade) VALUES ('13', 'a', 1, 'batimento', current_date, 1)" \
    >/dev/null 2>&1 && fail "a store could write the reports' table"
PGPASSFILE=$work/matriz.pgpass "$tool" relatorio --rede "$head_office" >"$work/report.out" 2>&1 \
    || { cat "$work/report.out" >&2; fail "the head office's report"; }
grep -q 'Loja 12, último sinal' "$work/report.out" || { cat "$work/report.out" >&2; fail "store 12 is not in the report"; }
echo "chain recipe: database, roles, TLS, .pgpass, imports, lookups, a store's prices, its own login and reports as written"
