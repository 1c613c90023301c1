#!/usr/bin/env bash
# The voice's delay under Wine: the Windows program, on the recording driver
# (which says when each call came) with a SQLite catalogue and the voice on,
# plays through Wine's sound (on Wine's ALSA driver) into an ALSA device of
# its own, whose file plugin pipes what it plays to sound_onsets (which says
# when each sound began). A code is typed on terminal 0 every 5 s, each
# answer heard to its end; the delay is from the frame showing the price to
# the start of its sound (a sound begun up to 100 ms before the frame counts
# as its own, its delay below zero). Prints one row of the performance table.
#   wine_voice.sh WINDOWS_BUILD SOUND_ONSETS [ANSWERS]
set -euo pipefail
export LC_ALL=C # numbers with a point, whatever the machine's language
build=$(cd "$1" && pwd) onsets=$2 answers=${3:-12}
here=$(cd "$(dirname "$0")" && pwd)
tests=$here/../tests/windows
work=$(mktemp -d /tmp/lumicador-voz-wine.XXXXXX)
state=$work/wine.env started=""
stop() {
    [ -n "$started" ] && { kill -9 "$started" 2>/dev/null || true; wait "$started" 2>/dev/null || true; }
    started=""
}
trap 'stop; "$tests/wine-prefix" remove "$state" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
"$tests/wine-prefix" start "$state" "$build" >/dev/null
export LUMICADOR_WINE_STATE=$state
# shellcheck disable=SC1090
source "$state"
# shellcheck source=tests/windows/recordedtext.sh
source "$tests/recordedtext.sh"
wine=${LUMICADOR_WINE:-/usr/lib/wine/wine64}

folder=$WINEPREFIX/drive_c/lumicador-voz
mkdir -p "$folder"
cp "$build/bin/lumicador.exe" "$build/bin/espeak-ng.exe" "$folder/"
cp -r "$build/bin/espeak-ng-data" "$folder/"
cp "$build/tests/bin/UlmexLpt.dll" "$folder/UlmexLpt.dll"
printf 'codigo,descricao,preco\r\n7891234567890,CAFE PILAO 500G,"8,99"\r\n' >"$folder/produtos.csv"
"$tests/wine-run" "$build/bin/lumicador-catalogo.exe" importar 'C:\lumicador-voz\produtos.csv' \
    'C:\lumicador-voz\produtos.db' >/dev/null

printf 'pcm.!default { type file slave.pcm "null" file "|exec %s >>%s" format "raw" }\n' "$onsets" \
    "$work/onsets.txt" >"$work/asound.conf"
export ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$work/asound.conf
WINEDEBUG=-all "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Audio /t REG_SZ /d alsa /f >/dev/null 2>&1

log=$folder/chamadas.txt keys=$folder/teclas.txt
for file in "$log" "$keys" "$work/onsets.txt"; do : >"$file"; done
RECORDER_CLOCK=1 RECORDER_LOG='C:\lumicador-voz\chamadas.txt' RECORDER_KEYS_FILE='C:\lumicador-voz\teclas.txt' \
    "$tests/wine-run" 'C:\lumicador-voz\lumicador.exe' --iniciar --catalogo 'C:\lumicador-voz\produtos.db' --voz \
    >"$work/saida.txt" 2>&1 &
started=$!
shown_on "$log" 0 "Passe o Produto" 1 >/dev/null || { echo "the program did not serve" >&2; exit 1; }
for ((i = 1; i <= answers; i++)); do
    type_on "$keys" 0 7891234567890
    shown_on "$log" 0 'R$ 8,99' "$i" >/dev/null || { echo "terminal 0 gave no price" >&2; exit 1; }
    sleep 5
done
stop

# Each price shown, and the first sound after it: the delays in milliseconds.
price=$(printf '%s' 'R$ 8,99' | od -An -tx1 | tr 'a-f' 'A-F' | xargs)
grep "^Dll_Acesso(FE 30 30 44 .*$price" "$log" | sed 's/.* @//' | tr -d '\r' >"$work/shown.txt"
awk 'NR == FNR { onset[++n] = $1; next }
     { for (i = 1; i <= n && onset[i] < $1 - 100000; i++) ; if (i <= n) print (onset[i] - $1) / 1000 }' \
    "$work/onsets.txt" "$work/shown.txt" | sort -n >"$work/delays.txt"
heard=$(wc -l <"$work/delays.txt")
[ "$heard" -eq "$answers" ] || { echo "$heard of $answers answers heard" >&2; exit 1; }
median=$(sed -n "$(((heard + 1) / 2))p" "$work/delays.txt")
largest=$(tail -n 1 "$work/delays.txt")
verdict=met
awk -v m="$largest" 'BEGIN { exit !(m < 300) }' || verdict=missed
printf '| voice under Wine, the Windows program on Wine'"'"'s ALSA driver: price shown to its first sample played (median, largest of %d) | %.1f ms, %.1f ms | | under 300 ms | %s |\n' \
    "$answers" "$median" "$largest" "$verdict"
