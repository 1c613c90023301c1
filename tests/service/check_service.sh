#!/usr/bin/env bash
# The user service as systemd runs it. The unit is checked by systemd-analyze;
# then its command line is run the way systemd runs it (no display, the
# settings from the user's settings file, no terminal) on the recording
# driver: it serves a lookup and logs it, is killed (SIGKILL) and, started
# again as Restart=on-failure does, takes the port over and serves again;
# asked to stop (SIGTERM, SIGINT), it ends cleanly, logs it, and leaves the
# displays saying it is out of service. A
# start it cannot make ends it with a failure, so that systemd tries again.
# Usage: check_service.sh UNIT PROGRAM CATALOG_TOOL RECORDING_DRIVER
set -euo pipefail
unit=$1 program=$2 tool=$3 driver=$4
work=$(mktemp -d)
pids=()
trap 'kill -KILL "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/../harness/checks.sh"

cp "$program" "$work/lumicador"
cp "$driver" "$work/libUlmexLpt.so"
sed "s|/usr/bin/lumicador|$work/lumicador|" "$unit" >"$work/lumicador.service"
mkdir -m 700 "$work/run"
verify() {
    local said
    said=$(XDG_RUNTIME_DIR="$work/run" systemd-analyze --man=no --user verify "$work/lumicador.service" 2>&1) \
        && [ -z "$said" ] || { echo "$said"; return 1; }
}
check "systemd-analyze finds nothing wrong in the unit" verify
read -r -a command < <(sed -n 's/^ExecStart=//p' "$work/lumicador.service")
check "the unit restarts on failure" grep -qx 'Restart=on-failure' "$work/lumicador.service"

printf 'codigo;descricao;preco\n42;Café torrado;12,34\n' >"$work/produtos.csv"
"$tool" importar "$work/produtos.csv" "$work/produtos.db" >/dev/null
home="$work/home"
mkdir -p "$home/.config/lumicador"
settings() { printf 'catalogo = %s\nmensagem1 = Loja 7\n' "$1" >"$home/.config/lumicador/lumicador.conf"; }

# As systemd starts a user service: a clean environment, no display; the
# journal, when JOURNAL=1, reads standard error.
serve() { # stderr-file, then extra variables
    local err=$1; shift
    env -i HOME="$home" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8 \
        RECORDER_LOG="$work/calls.txt" RECORDER_KEYS="34 32 0D" \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
        "$@" "${command[@]}" </dev/null >/dev/null 2>"$err" &
    pids+=($!)
}
waitFor() { # file, text
    for _ in $(seq 200); do grep -qF -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
    echo "not in $1: $2"; cat "$1" 2>/dev/null; return 1
}
waitForMore() { # file, text, how many times it is there already
    for _ in $(seq 200); do [ "$(grep -cF -- "$2" "$1")" -gt "$3" ] && return 0; sleep 0.1; done
    echo "no more in $1: $2"; return 1
}
lookup='consulta: terminal 0, código 42, encontrado, R$ 12,34'
log="$home/.local/state/lumicador/lumicador-$(date +%F).log"

settings "$work/produtos.db"
serve "$work/first.err"
check "serves without a display, the lookup in the log file" waitFor "$log" "$lookup"
check "its start is logged with its settings" grep -qF 'serviço iniciado: porta 378, timeout 500, mensagem 1 "Loja 7"' "$log"
kill -KILL "${pids[-1]}"
wait "${pids[-1]}" 2>/dev/null || true

serve "$work/second.err" JOURNAL_STREAM=8:1234
check "started again after SIGKILL, it takes the port and serves" waitFor "$work/second.err" "$lookup"
check "both starts configured the port" \
    test "$(grep -c '^ConfigLpt(888,500)' "$work/calls.txt")" -eq 2
kill -TERM "${pids[-1]}"
status=0
wait "${pids[-1]}" 2>/dev/null || status=$?
check "asked to stop (SIGTERM), it ends cleanly" test "$status" -eq 0
check "and its journal says the service ended, as at \"Sair\"" grep -q 'serviço terminado$' "$work/second.err"
# "Fora de servico" on both displays, the last thing written.
out_of_service='44 46 6F 72 61 20 64 65 20 73 65 72 76 69 63 6F)'
check "and both displays say it is out of service" \
    test "$(tail -n 4 "$work/calls.txt" | tr '\n' '|')" \
    = "Dll_Clear(0)|Dll_Acesso(FE 30 30 $out_of_service|Dll_Clear(1)|Dll_Acesso(FE 30 31 $out_of_service|"

lookups=$(grep -cF -- "$lookup" "$log")
serve "$work/third.err"
check "started once more, it serves" waitForMore "$log" "$lookup" "$lookups"
kill -INT "${pids[-1]}"
status=0
wait "${pids[-1]}" 2>/dev/null || status=$?
check "Ctrl+C (SIGINT) ends it cleanly too, logged" \
    test "$status" -eq 0 -a "$(tail -n 1 "$log" | cut -d' ' -f3-)" = "serviço terminado"

settings "$work/nao-existe.db"
status=0
timeout 20 env -i HOME="$home" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$work/run" JOURNAL_STREAM=8:1234 \
    "${command[@]}" </dev/null >/dev/null 2>"$work/refused.err" || status=$?
check "a start it cannot make ends with exit code 1" test "$status" -eq 1
check "and says why" grep -qF "início recusado: O catálogo $work/nao-existe.db não existe." "$work/refused.err"

checks_done
