#!/usr/bin/env bash
# The terminals' voice on Windows: the speech engine built from Debian's
# source (scripts/windows-espeak), run as the program runs it, beside the
# program, says every answer in the very samples Debian's own espeak-ng says
# them on Linux; and "lumicador --verificar" with the voice on finds it and
# its Brazilian voice. (What is played: check_voice_heard.sh.)
#   check_voice.sh lumicador.com espeak-ng.exe
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../harness/checks.sh
source "$here/../harness/checks.sh"
run() { (cd / && "$here/wine-run" "$@"); }
program=$1 engine=$2
# Beside the program: a settings file in a folder others may write to is refused.
folder=$(mktemp -d -p "$(dirname "$program")")
trap 'rm -rf "$folder"' EXIT
# The engine's data beside it, as the program names it.
data=$(cd "$(dirname "$engine")" && pwd)
arguments=("--path=Z:${data//\//\\}" -v pt-br -s 150 -z --stdout)

for words in "nove reais e noventa centavos" \
    "mil duzentos e trinta e quatro reais e cinquenta e seis centavos, em oferta até trinta e um de dezembro" \
    "produto não cadastrado"; do
    printf '%s\n' "$words" | espeak-ng -v pt-br -s 150 -z --stdout >"$folder/linux.wav"
    printf '%s\n' "$words" | run "$engine" "${arguments[@]}" >"$folder/windows.wav"
    check "\"$words\" in the same samples ($(stat -c %s "$folder/linux.wav") bytes)" \
        cmp -s "$folder/linux.wav" "$folder/windows.wav"
done

catalog="Z:${folder//\//\\}\\produtos.db"
printf 'catalogo = %s\nvoz = sim\n' "$catalog" >"$folder/lumicador.conf"
checked=$(run "$program" --verificar --config "Z:${folder//\//\\}\\lumicador.conf" 2>&1 | tr -d '\r' || true)
check "the check finds the engine and its voice" \
    grep -q '^ok    voz: o sintetizador .*espeak-ng.exe fala com a voz pt-br' <<<"$checked"
grep 'voz' <<<"$checked" || true
checks_done
