#!/usr/bin/env bash
# Builds the two Debian packages from this build tree, unpacks them into scratch
# roots and checks what a user installing them gets.
# Usage: check_packages.sh BUILD_DIR PROBE RECORDING_DRIVER
set -euo pipefail
build=$1 probe=$2 recording=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../harness/checks.sh"

cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; exit 1; }
program=$(ls "$work"/packages/lumicador_*.deb)
simulator=$(ls "$work"/packages/lumicador-simulador_*.deb)
debug_packages=("$work"/packages/*-dbgsym_*.ddeb)

check "program package declares Qt Widgets" grep -q libqt6widgets6 <(dpkg-deb -f "$program" Depends)
check "simulator package declares Qt Network" grep -q libqt6network6 <(dpkg-deb -f "$simulator" Depends)
check "program package declares SQLite and libpq" grep -q 'libsqlite3-0.*libpq5\|libpq5.*libsqlite3-0' <(dpkg-deb -f "$program" Depends)
check "program package declares the voice's engine" grep -q 'espeak-ng' <(dpkg-deb -f "$program" Depends)
check "program package declares ALSA" grep -q 'libasound2' <(dpkg-deb -f "$program" Depends)

both="$work/both" alone="$work/alone"
dpkg -x "$program" "$both"; dpkg -x "$simulator" "$both"
dpkg -x "$program" "$alone"
for root in "$both" "$alone"; do cp "$probe" "$root/usr/bin/"; done
check "catalogue tool installed with the program" test -x "$alone/usr/bin/lumicador-catalogo"
# Debian's own checks: no error and no warning (lintian says, on stderr, that
# it would rather not run as root).
# Lintian missing, ending on its own failure (status 2 and up) or on one it
# does not list, checked nothing: that is no pass. Status 1 is its errors.
lintian_status=0
lintian "$program" "$simulator" "${debug_packages[@]}" >"$work/lintian.log" 2>"$work/lintian.err" || lintian_status=$?
check "lintian ran and found no error (status $lintian_status)" test "$lintian_status" -eq 0
[ "$lintian_status" -eq 0 ] || cat "$work/lintian.err"
check "lintian reports no error and no warning" test ! -s "$work/lintian.log"
[ -s "$work/lintian.log" ] && cat "$work/lintian.log"
# Each installed binary is stripped, and its debug symbols are in a -dbgsym
# package, found by the binary's build id.
# The section list is read whole before it is searched: `readelf | grep -q`
# under pipefail fails when grep leaves at a match in readelf's first write.
has_debug_info() { # ELF file
    local sections
    sections=$(readelf -S "$1" 2>/dev/null || true)
    [[ $sections == *.debug_info* ]]
}
stripped_with_symbols() {
    local symbols="$work/symbols" binary id
    for package in "${debug_packages[@]}"; do dpkg -x "$package" "$symbols"; done
    for binary in "$both"/usr/bin/lumicador* "$both"/usr/lib/*/lumicador/*.so; do
        id=$(readelf -n "$binary" 2>/dev/null | sed -n 's/.*Build ID: //p')
        has_debug_info "$binary" && { echo "not stripped: $binary"; return 1; }
        has_debug_info "$symbols/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" \
            || { echo "no debug symbols for $binary"; return 1; }
    done
}
check "two -dbgsym packages" test ${#debug_packages[@]} -eq 2
check "binaries stripped, their debug symbols in the -dbgsym packages" stripped_with_symbols
check "a manual page for each program" test -f "$alone/usr/share/man/man1/lumicador.1.gz" \
    -a -f "$alone/usr/share/man/man1/lumicador-catalogo.1.gz" -a -f "$both/usr/share/man/man1/lumicador-simulador.1.gz"
# Portuguese words broken by English hyphenation rules read wrong: none broken.
unhyphenated() {
    local page broken
    for page in "$both"/usr/share/man/man1/*.1.gz; do
        broken=$(MANWIDTH=50 man -l "$page" 2>/dev/null | grep -E -c -- '[-‐]$' || true)
        [ "$broken" -eq 0 ] || { echo "$page: $broken lines end in a hyphen"; return 1; }
    done
}
check "manual pages are not hyphenated" unhyphenated
check "the program's description in Portuguese too" grep -q 'Atende até dois terminais' <(dpkg-deb -f "$program" Description)
check "the simulator's description in Portuguese too" grep -q 'simula dois terminais' <(dpkg-deb -f "$simulator" Description)
check "the user service and an example settings file" test -f "$alone/usr/lib/systemd/user/lumicador.service" \
    -a -f "$alone/usr/share/doc/lumicador/examples/lumicador.conf"
check "desktop entries and icons" test -f "$both/usr/share/applications/lumicador.desktop" \
    -a -f "$both/usr/share/applications/lumicador-simulador.desktop" \
    -a -f "$both/usr/share/icons/hicolor/scalable/apps/lumicador.svg"

# What the package prepares: the system's settings file, kept as a conffile
# and setting nothing until a technician does; the README; the store's folder,
# given to the group lumicador with the sticky bit by the postinst.
check "an example settings file in /etc, a conffile" grep -qx /etc/lumicador/lumicador.conf \
    <(dpkg-deb -I "$program" conffiles)
check "that sets nothing: every setting in it commented out" \
    test -z "$(grep -vE '^(#|$)' "$alone/etc/lumicador/lumicador.conf")" \
    -a "$(grep -c '^#porta = 378$' "$alone/etc/lumicador/lumicador.conf")" -eq 1
check "the README and the store's and chain's guides beside the chain recipe" \
    test -f "$alone/usr/share/doc/lumicador/README.md" -a -f "$alone/usr/share/doc/lumicador/loja-linux.md" \
    -a -f "$alone/usr/share/doc/lumicador/chain.md" \
    -a -f "$alone/usr/share/doc/lumicador/examples/lumicador-rede.sql"
check "the store's folder" test -d "$alone/var/lib/lumicador"
# The maintainer scripts run against recorders of the system tools they call,
# so the machine running the tests is left as it is.
mkdir "$work/control" "$work/tools"
dpkg-deb -e "$program" "$work/control"
for tool in addgroup dpkg-statoverride rmdir; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\n[ "$1" != --list ] || [ -e "%s" ]\n' \
        "$tool" "$work/called" "$work/overridden" >"$work/tools/$tool"
    chmod +x "$work/tools/$tool"
done
run_script() { PATH="$work/tools:$PATH" "$work/control/$1" "$2"; }
prepared() {
    run_script postinst configure || return 1
    grep -qx 'addgroup --system --quiet lumicador' "$work/called" \
        && grep -qx 'dpkg-statoverride --update --add root lumicador 3775 /var/lib/lumicador' "$work/called"
}
check "postinst makes the group and gives it the folder (root, lumicador, 3775)" prepared
kept_as_set() { # an owner and mode a technician set stay as they are
    : >"$work/called"; touch "$work/overridden"
    run_script postinst configure && ! grep -q -- '--add' "$work/called"
}
check "postinst run again leaves an owner and mode already set" kept_as_set
forgotten() {
    : >"$work/called"
    run_script postrm purge 2>/dev/null || true
    grep -qx 'dpkg-statoverride --remove /var/lib/lumicador' "$work/called"
}
check "purged, the folder's owner and mode are forgotten" forgotten

found=$("$both/usr/bin/installed_driver_probe" || true)
# The stand-in's folder is a fixed absolute path, looked for second.
standin=$(sed -n '2s/^candidate: //p' <<<"$found")
check "the stand-in driver is installed where the program looks for it" \
    test -f "$both$standin" -a "${standin#/usr/lib/}" != "$standin"

found=$("$alone/usr/bin/installed_driver_probe" || true)
check "program alone, no driver: the places searched are named" \
    grep -q "$alone/usr/bin/libUlmexLpt.so" <<<"$found"

# Only where no stand-in is installed on this machine: one is found first.
if [ -e "$standin" ]; then
    echo "SKIP: program alone: a driver in the system's library path is found" \
        "($standin, installed on this machine, is found before it)"
else
    mkdir "$work/system"; cp "$recording" "$work/system/libUlmexLpt.so"
    found=$(LD_LIBRARY_PATH="$work/system" "$alone/usr/bin/installed_driver_probe" || true)
    check "program alone: a driver in the system's library path is found" \
        grep -qE "^loaded: (lib)?UlmexLpt(\.so)?$" <<<"$found"
fi

status=0
QT_QPA_PLATFORM=offscreen timeout 3 "$both/usr/bin/lumicador" >"$work/run.log" 2>&1 || status=$?
check "installed program starts and keeps running offscreen" test "$status" -eq 124
[ "$status" -eq 124 ] || cat "$work/run.log"

checks_done
