#!/usr/bin/env bash
# The chain recipe as docs/chain.md gives it, on a fresh cluster: the SQL that
# makes the database and the roles, TLS with the server's certificate checked
# (verify-full) on both sides, each side's password in its own .pgpass; the
# head office imports (twice: the stores keep their right to read), a store
# looks up and cannot write; no password and a database that does not exist
# are said as such.
#   check_chain_recipe.sh CATALOG_TOOL RECIPE_SQL PGCLUSTER_SCRIPT CSV PROGRAM USERLIST_SCRIPT
set -euo pipefail
tool=$1 recipe=$2 cluster=$3 csv=$4 program=$5 userlist=$6
work=$(mktemp -d /tmp/lumicador-rede.XXXXXX)
state=$work/cluster.env
port=55433
cleanup() { "$cluster" remove "$state" >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT
source "$(dirname "$0")/../harness/checks.sh"

pooler_port=55434

# A CA of the chain's own, and the server's certificate for localhost (the
# pooler's too).
"$cluster" ca "$work"
PGCLUSTER_PORT=$port PGCLUSTER_POOLER_PORT=$pooler_port PGCLUSTER_TLS=$work "$cluster" start "$state" 127.0.0.1
# shellcheck disable=SC1090
source "$state"
superuser() { PGPASSFILE=$PGPASSFILE psql -h "$PGHOST" -p "$port" -U postgres -q -v ON_ERROR_STOP=1 "$@"; }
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

# Through the pooler, as the checklist's steps 2 and 4 set it up: the
# server's pg_hba line for the pooler's connections (+loja: every member of
# the role), the pooler reaching the server over TCP, its list of logins
# made from the server's secrets, and two stores' own logins, each listed for
# its store.
hba=$(superuser -d postgres -At -c "SHOW hba_file")
printf 'local all all scram-sha-256\nhost lumicador +loja,matriz 127.0.0.1/32 scram-sha-256\n' >"$hba"
superuser -d postgres -c "SELECT pg_reload_conf()" >/dev/null
sed -i "s|^\* = host=.*|lumicador = host=127.0.0.1 port=$port dbname=lumicador|" "$PGBOUNCER_HOST/pgbouncer.ini"
new_store_login() { # LOGIN STORE PASSWORD
    superuser -d lumicador -v "login=$1" -v "loja=$2" -v "senha=$3" >/dev/null <<'SQL'
CREATE ROLE :"login" LOGIN IN ROLE loja;
ALTER ROLE :"login" PASSWORD :'senha';
ALTER ROLE :"login" SET statement_timeout = '2500ms';
ALTER ROLE :"login" SET default_transaction_read_only = on;
ALTER ROLE :"login" SET idle_in_transaction_session_timeout = '10s';
ALTER ROLE :"login" IN DATABASE lumicador SET search_path = catalogo;
INSERT INTO catalogo.lojas_logins VALUES (:'login', :'loja');
SQL
    printf 'localhost:%s:lumicador:%s:%s\n' "$pooler_port" "$1" "$3" >"$work/$1.pgpass"
    chmod 600 "$work/$1.pgpass"
}
for code in 12 13; do
    new_store_login "loja$code" "$code" "$(openssl rand -hex 12)"
done
PGPASSFILE=$PGPASSFILE sh "$userlist" "$PGBOUNCER_HOST/userlist.txt" -h "$PGHOST" -p "$port" -U postgres \
    || fail "the pooler's list of logins could not be made"
grep -q '^"loja13" "SCRAM-SHA-256\$' "$PGBOUNCER_HOST/userlist.txt" || fail "a store's login is not in the pooler's list"
kill -HUP "$(cat "$PGBOUNCER_HOST/pgbouncer.pid")"
sleep 1

through_pooler() { # LOGIN, then psql's arguments
    local login=$1
    shift
    PGPASSFILE=$work/$login.pgpass psql "host=localhost port=$pooler_port dbname=lumicador user=$login sslmode=verify-full sslrootcert=$work/ca.crt" \
        -q -v ON_ERROR_STOP=1 "$@"
}
batch="[{\"linha\":1,\"tipo\":\"batimento\",\"dia\":\"$(date +%F)\",\"quantidade\":1,\"momento\":\"$(date -u +%FT%TZ)\"}]"
report() { through_pooler "$1" -c "BEGIN READ WRITE" -c "SELECT relatorio_enviar('$2', gen_random_uuid()::text, '$batch')" -c "COMMIT"; }
for code in 12 13; do
    PGPASSFILE=$work/loja$code.pgpass "$tool" consultar \
        "postgresql://loja$code@localhost:$pooler_port/lumicador?$tls" 7891000100103 >"$work/pooled.out" 2>&1 \
        || { cat "$work/pooled.out" >&2; fail "store $code's lookup through the pooler"; }
    report "loja$code" "$code" >/dev/null || fail "store $code could not report through the pooler"
done
report loja12 13 >/dev/null 2>&1 && fail "a store's login reported for another store"
through_pooler loja12 -c "SELECT count(*) FROM relatorio_lojas" >/dev/null 2>&1 && fail "a store could read the stores' reports"
through_pooler loja12 -c "BEGIN READ WRITE" \
    -c "INSERT INTO relatorio_lojas (loja, lote, linha, tipo, dia, quantidade) VALUES ('13', 'a', 1, 'batimento', current_date, 1)" \
    >/dev/null 2>&1 && fail "a store could write the reports' table"
head_office="postgresql://matriz@localhost:$port/lumicador?$tls"
PGPASSFILE=$work/matriz.pgpass "$tool" relatorio --rede "$head_office" >"$work/report.out" 2>&1 \
    || { cat "$work/report.out" >&2; fail "the head office's report"; }
grep -q 'Loja 12, último sinal' "$work/report.out" && grep -q 'Loja 13, último sinal' "$work/report.out" \
    || { cat "$work/report.out" >&2; fail "the stores are not in the report"; }
echo "chain recipe: database, roles, TLS, .pgpass, imports, lookups, a store's prices, per-store logins through the pooler and reports as written"
