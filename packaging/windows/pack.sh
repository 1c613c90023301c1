#!/usr/bin/env bash
# Packs the Windows programs as stores get them: the folder of files (stripped),
# a zip of it, and the installer made from it with NSIS.
#   pack.sh OUT VERSION LICENSE QT_LICENSES ICON LIBPQ_LICENSES LUMICADOR CATALOGO SIMULADOR STANDIN BRIDGE32 CONSOLE ESPEAK
# CONSOLE is lumicador.com, the program for a console; ESPEAK the speech
# engine's folder (scripts/windows-espeak): the program, its data, its licence.
# LIBPQ_LICENSES is empty for programs built without libpq.
set -euo pipefail
out=$1 version=$2 license=$3 qt_licenses=$4 icon=$5 libpq_licenses=$6
lumicador=$7 catalogo=$8 simulador=$9 standin=${10} bridge=${11} console=${12} espeak=${13}
name=lumicador-$version-windows-x64
stage=$out/$name
rm -rf "$stage" && mkdir -p "$stage/licencas-qt" "$stage/licencas-libpq" "$stage/licencas-espeak-ng" "$stage/simulador"
for program in "$lumicador" "$console" "$catalogo" "$simulador"; do
    x86_64-w64-mingw32-strip -o "$stage/$(basename "$program")" "$program"
done
x86_64-w64-mingw32-strip -o "$stage/simulador/UlmexLpt.dll" "$standin"
i686-w64-mingw32-strip -o "$stage/lumicador-ponte.exe" "$bridge"
cp "$license" "$stage/LICENSE.txt"
cp "$qt_licenses"/*.txt "$stage/licencas-qt/"
if [ -n "$libpq_licenses" ]; then
    cp "$libpq_licenses"/*.txt "$stage/licencas-libpq/"
fi
cp "$icon" "$stage/lumicador.ico"
# The speech engine, a program of its own under the GPL, with its licence.
cp "$espeak/espeak-ng.exe" "$stage/"
cp -r "$espeak/espeak-ng-data" "$stage/"
cp "$espeak"/licenses/*.txt "$stage/licencas-espeak-ng/"
# The commented settings file, to copy to %PROGRAMDATA%\Lumicador\lumicador.conf:
# Windows places, every setting commented out (copied as it is, it changes
# nothing), Windows line ends.
sed -f "$(dirname "$0")/exemplo-windows.sed" "$(dirname "$0")/../lumicador.conf" >"$stage/lumicador.conf.exemplo"
(cd "$out" && rm -f "$name.zip" && cmake -E tar cf "$name.zip" --format=zip "$name")
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$out/lumicador-$version-setup.exe" \
    "$(dirname "$0")/lumicador.nsi"
