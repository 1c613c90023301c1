#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests, listening only on a Unix socket
# in a private temporary folder, with a PgBouncer in front of it (transaction
# pooling, on a Unix socket of its own). Neither runs as root, so as root they
# run as the postgres user.
#   pgcluster.sh start STATE [ADDRESS]
#                              creates and starts it; STATE (a file) records where;
#                              with an ADDRESS (127.0.0.1) it listens there too, on
#                              port $PGCLUSTER_PORT (5432 by default); it takes
#                              $PGCLUSTER_MAX_CONNECTIONS connections (100); with
#                              $PGCLUSTER_POOLER_PORT the pooler listens on ADDRESS
#                              at that port (and on its socket with that number);
#                              with $PGCLUSTER_TLS (a folder with server.crt and
#                              server.key) both take TLS with that certificate
#   pgcluster.sh stop STATE    stops the server, keeping the cluster
#   pgcluster.sh again STATE   starts it again after a stop
#   pgcluster.sh remove STATE  stops it and removes everything
#   pgcluster.sh ca FOLDER     makes a CA of the tests' own (ca.crt) and a server
#                              certificate for localhost signed by it (server.crt,
#                              server.key) in FOLDER
# The socket folder, the port and a password file (PGPASSFILE) for the
# superuser "postgres" and the reader "leitor" are written to STATE as
# shell assignments: PGHOST=… PGPORT=… PGPASSFILE=…; PGBOUNCER_HOST=… is the
# pooler's socket folder (same port). "stop" and "again" stop and start the
# server only: the pooler stays, as it would in a store chain's outage.
set -euo pipefail
action=$1 state=$2 address=${3:-}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bin" ] || { echo "PostgreSQL is not installed (apt-get install postgresql)" >&2; exit 1; }

as_server() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# PgBouncer in transaction mode in DIR/bouncer, passing every database to the
# server; it retries a server that went away every second.
#   start_pooler DIR SERVER_PORT ADDRESS PORT TLS
start_pooler() {
    local dir=$1 server_port=$2 address=$3 port=$4 tls=$5
    command -v pgbouncer >/dev/null || { echo "PgBouncer is not installed (apt-get install pgbouncer)" >&2; exit 1; }
    mkdir -p "$dir/bouncer"
    printf '"postgres" "postgres"\n"leitor" "leitor"\n' >"$dir/bouncer/userlist.txt"
    cat >"$dir/bouncer/pgbouncer.ini" <<EOF
[databases]
* = host=$dir port=$server_port
[pgbouncer]
listen_addr = $address
unix_socket_dir = $dir/bouncer
listen_port = $port
auth_type = scram-sha-256
auth_file = $dir/bouncer/userlist.txt
pool_mode = transaction
max_client_conn = 2500
listen_backlog = 4096
default_pool_size = 20
server_login_retry = 1
logfile = $dir/bouncer/pgbouncer.log
pidfile = $dir/bouncer/pgbouncer.pid
EOF
    if [ -n "$tls" ]; then
        printf 'client_tls_sslmode = allow\nclient_tls_cert_file = %s\nclient_tls_key_file = %s\n' \
            "$dir/tls/server.crt" "$dir/tls/server.key" >>"$dir/bouncer/pgbouncer.ini"
    fi
    [ "$(id -u)" -eq 0 ] && chown -R postgres: "$dir/bouncer"
    chmod 700 "$dir/bouncer"
    # A file for each client: max_client_conn's worth, where a service's
    # default allows 1024 and the pooler then refuses logins past it.
    as_server bash -c 'hard=$(ulimit -Hn); [ "$hard" = unlimited ] || [ "$hard" -gt 4096 ] && hard=4096
        ulimit -n "$hard" && exec pgbouncer -d -q "$1"' - "$dir/bouncer/pgbouncer.ini"
}

case $action in
ca)
    folder=$state
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Lumicador CA de teste" \
        -keyout "$folder/ca.key" -out "$folder/ca.crt" 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout "$folder/server.key" \
        -out "$folder/server.csr" 2>/dev/null
    printf 'subjectAltName=DNS:localhost\n' >"$folder/san.ext"
    openssl x509 -req -in "$folder/server.csr" -CA "$folder/ca.crt" -CAkey "$folder/ca.key" -CAcreateserial -days 2 \
        -extfile "$folder/san.ext" -out "$folder/server.crt" 2>/dev/null
    ;;
start)
    dir=$(mktemp -d /tmp/lumicador-pg.XXXXXX)
    port=${PGCLUSTER_PORT:-5432}
    connections=${PGCLUSTER_MAX_CONNECTIONS:-100}
    pooler_port=${PGCLUSTER_POOLER_PORT:-$port} pooler_address=""
    [ -n "${PGCLUSTER_POOLER_PORT:-}" ] && pooler_address=$address
    tls_options=""
    if [ -n "${PGCLUSTER_TLS:-}" ]; then
        mkdir -p "$dir/tls"
        install -m 600 "$PGCLUSTER_TLS/server.key" "$dir/tls/server.key"
        install -m 644 "$PGCLUSTER_TLS/server.crt" "$dir/tls/server.crt"
        tls_options="-c ssl=on -c ssl_cert_file=$dir/tls/server.crt -c ssl_key_file=$dir/tls/server.key"
    fi
    printf 'postgres\n' >"$dir/superuser-password"
    [ "$(id -u)" -eq 0 ] && chown -R postgres: "$dir"
    chmod 700 "$dir"
    as_server "$bin/initdb" -D "$dir/data" -U postgres --auth=scram-sha-256 \
        --pwfile="$dir/superuser-password" >"$dir/initdb.log" 2>&1 \
        || { cat "$dir/initdb.log" >&2; exit 1; }
    as_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
        -o "-c listen_addresses='$address' -c unix_socket_directories='$dir' -p $port -c max_connections=$connections $tls_options" \
        start >/dev/null
    # The test runner's own password file, with both roles.
    passfile=$(mktemp /tmp/lumicador-pgpass.XXXXXX)
    for each in $port $pooler_port; do
        printf '*:%s:*:postgres:postgres\n*:%s:*:leitor:leitor\n' "$each" "$each"
    done | sort -u >"$passfile"
    chmod 600 "$passfile"
    PGPASSFILE=$passfile "$bin/psql" -h "$dir" -p "$port" -U postgres -d postgres -q -v ON_ERROR_STOP=1 \
        -c "CREATE ROLE leitor LOGIN PASSWORD 'leitor'" -c "CREATE DATABASE lumicador" >/dev/null
    start_pooler "$dir" "$port" "$pooler_address" "$pooler_port" "${PGCLUSTER_TLS:-}"
    printf 'PGHOST=%s\nPGPORT=%s\nPGPASSFILE=%s\nPGDATA_DIR=%s\nPGLISTEN=%s\nPGBOUNCER_HOST=%s\nPGBOUNCER_PORT=%s\nPGMAXCONN=%s\nPGTLS_OPTIONS="%s"\n' \
        "$dir" "$port" "$passfile" "$dir/data" "$address" "$dir/bouncer" "$pooler_port" "$connections" "$tls_options" >"$state"
    ;;
stop | again | remove)
    [ -f "$state" ] || exit 0
    # shellcheck disable=SC1090
    source "$state"
    case $action in
    stop) as_server "$bin/pg_ctl" -D "$PGDATA_DIR" -m fast -w stop >/dev/null ;;
    again) as_server "$bin/pg_ctl" -D "$PGDATA_DIR" -l "$PGHOST/server.log" -w \
               -o "-c listen_addresses='$PGLISTEN' -c unix_socket_directories='$PGHOST' -p $PGPORT -c max_connections=$PGMAXCONN ${PGTLS_OPTIONS:-}" \
               start >/dev/null ;;
    remove)
        [ -f "$PGBOUNCER_HOST/pgbouncer.pid" ] && kill "$(cat "$PGBOUNCER_HOST/pgbouncer.pid")" 2>/dev/null || true
        as_server "$bin/pg_ctl" -D "$PGDATA_DIR" -m immediate -w stop >/dev/null 2>&1 || true
        rm -rf "$PGHOST" "$PGPASSFILE" "$state" ;;
    esac
    ;;
*)
    echo "usage: $0 start|stop|again|remove STATE, or $0 ca FOLDER" >&2
    exit 2
    ;;
esac
