#!/usr/bin/env bash
# The terminals' voice heard under Wine: the Windows program, on the
# recording driver with a SQLite catalogue and the voice on, plays through
# Wine's sound (waveOut, on Wine's ALSA driver) into ALSA devices of the
# test's own, whose file plugin writes what they play to files:
#   default -> shared.raw; own0, own1 -> own0.raw, own1.raw (named outputs)
# A code typed on terminal 0 is heard on the left channel only, one on
# terminal 1 on the right only, each as long as its words; with an output
# named for each terminal, each is heard on its own device.
#   check_voice_heard.sh lumicador.exe RECORDING_DRIVER lumicador-catalogo.exe
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../harness/checks.sh
source "$here/../harness/checks.sh"
# shellcheck source=recordedtext.sh
source "$here/recordedtext.sh"
# shellcheck disable=SC1090
source "$LUMICADOR_WINE_STATE"
program=$1 driver=$2 tool=$3
wine=${LUMICADOR_WINE:-/usr/lib/wine/wine64}
folder=$WINEPREFIX/drive_c/lumicador-voz
sound=$(mktemp -d /tmp/lumicador-som.XXXXXX)
started=""
stop() {
    [ -n "$started" ] && { kill -9 "$started" 2>/dev/null || true; wait "$started" 2>/dev/null || true; }
    started=""
}
trap 'stop; rm -rf "$folder" "$sound"' EXIT

# The program with the engine and its data beside it, on the recording driver.
mkdir -p "$folder"
bin=$(dirname "$program")
cp "$program" "$bin/espeak-ng.exe" "$folder/"
cp -r "$bin/espeak-ng-data" "$folder/"
cp "$driver" "$folder/UlmexLpt.dll"
printf 'codigo,descricao,preco\r\n7891234567890,FEIJAO CARIOCA 1KG,"8,99"\r\n' >"$folder/produtos.csv"
"$here/wine-run" "$tool" importar 'C:\lumicador-voz\produtos.csv' 'C:\lumicador-voz\produtos.db' >/dev/null

# The test's sound devices, which Wine's ALSA driver opens: the default, and
# the named ones it is told to offer.
device() { printf 'pcm.%s { type file slave.pcm "null" file "%s" format "raw" }\n' "$1" "$sound/$2"; }
{ device '!default' shared.raw; device own0 own0.raw; device own1 own1.raw; } >"$sound/asound.conf"
export ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$sound/asound.conf
WINEDEBUG=-all "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Audio /t REG_SZ /d alsa /f >/dev/null 2>&1
WINEDEBUG=-all "$wine" reg add 'HKCU\Software\Wine\Drivers\winealsa.drv' /v ALSAOutputDevices /t REG_MULTI_SZ \
    /d 'own0\0own1' /f >/dev/null 2>&1

log=$folder/chamadas.txt keys=$folder/teclas.txt
serve() { # serve OPTIONS...: the program started with the voice and OPTIONS
    : >"$log"
    : >"$keys"
    rm -f "$sound"/*.raw
    RECORDER_LOG='C:\lumicador-voz\chamadas.txt' RECORDER_KEYS_FILE='C:\lumicador-voz\teclas.txt' \
        "$here/wine-run" 'C:\lumicador-voz\lumicador.exe' --iniciar --catalogo 'C:\lumicador-voz\produtos.db' --voz "$@" \
        >"$sound/saida.txt" 2>&1 &
    started=$!
    shown_on "$log" 0 "Passe o Produto" 1 && shown_on "$log" 1 "Passe o Produto" 1
}

# heard FILE: "LEFT RIGHT" frames with sound on each channel, once they stop
# growing (the device goes on getting silence while it is open).
heard() {
    local was="" now
    for _ in $(seq 60); do
        sleep 0.7
        now=$(od -An -v -td2 -w4 "$1" 2>/dev/null |
            awk '{ l += ($1 > 200 || $1 < -200); r += ($2 > 200 || $2 < -200) } END { print l + 0, r + 0 }')
        [ "$now" = "$was" ] && [ "$now" != "0 0" ] && break
        was=$now
    done
    echo "$now"
}
second=22050 # frames a second
# spoken FRAMES: as long as "feijao carioca um quilo, oito reais e noventa e nove centavos"
spoken() { [ "$1" -ge $((second * 2)) ] && [ "$1" -le $((second * 7)) ]; }

serve || fail "the program did not serve: $(tr -d '\r' <"$sound/saida.txt")"
type_on "$keys" 0 7891234567890
shown_on "$log" 0 'R$ 8,99' 1 || fail "terminal 0 gave no price"
read -r left right < <(heard "$sound/shared.raw")
check "terminal 0's answer on the left channel only ($left frames left, $right right)" \
    test "$right" -eq 0 -a "$left" -gt 0
check "as long as its words ($((left * 1000 / second)) ms)" spoken "$left"
type_on "$keys" 1 7891234567890
shown_on "$log" 1 'R$ 8,99' 1 || fail "terminal 1 gave no price"
read -r left2 right < <(heard "$sound/shared.raw")
check "terminal 1's answer on the right channel only ($((left2 - left)) frames more on the left, $right right)" \
    test $((left2 - left)) -lt $((second / 10)) -a "$right" -gt 0
check "as long as its words ($((right * 1000 / second)) ms)" spoken "$right"
stop

serve --voz-saida-0 own0 --voz-saida-1 own1 || fail "the program did not serve with named outputs"
type_on "$keys" 1 7891234567890
shown_on "$log" 1 'R$ 8,99' 1 || fail "terminal 1 gave no price"
read -r left right < <(heard "$sound/own1.raw")
check "terminal 1 heard on its own output, both channels ($left, $right frames)" spoken "$left"
check "and nothing on terminal 0's" test ! -s "$sound/own0.raw" -a ! -s "$sound/shared.raw"
stop
checks_done
