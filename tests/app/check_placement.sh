#!/usr/bin/env bash
# Starts the control window and the simulator together as scripts/run does, on
# screens of several sizes, with and without a window manager, and checks what
# scripts/place-simulator makes of them: on a large screen the simulator covers
# no part of the control window; on a smaller one, not its port box and
# "Inicia" (the top 100 pixels of the window, 130 with a title bar).
# Usage: check_placement.sh CONTROL_PROGRAM SIMULATOR_PROGRAM
set -euo pipefail
control=$1 simulator=$2
here=$(dirname "$0")
source "$here/../../scripts/xwindows.sh"

# Shows what a program whose window never came said; fails with 2 when the X
# server did not take its connection (nothing of the program's), 1 otherwise.
not_opened() {
    cat "$1"
    grep -q "could not connect to display" "$1" && return 2
    return 1
}

# screen size, window manager, rows of the control window kept in sight
run_case() (
    use_scratch
    start_xvfb "$1"
    [ "$2" = openbox ] && start_openbox
    mkdir -m 700 "$work/run"
    export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
    "$simulator" >"$work/simulator.log" 2>&1 & pids+=($!)
    "$control" >"$work/control.log" 2>&1 & pids+=($!)
    "$here/../../scripts/place-simulator"
    sleep 0.5
    local control_window simulator_window
    control_window=$(find_window "Lumicador de Pre")
    simulator_window=$(find_window "Simulador de terminais")
    [ -n "$control_window" ] || { echo "the control window did not open; it said:"; not_opened "$work/control.log"; return; }
    [ -n "$simulator_window" ] || { echo "the simulator's window did not open; it said:"; not_opened "$work/simulator.log"; return; }
    read -r cx cy cw ch _ < <(frame_rect "$control_window")
    read -r sx sy sw sh _ < <(frame_rect "$simulator_window")
    local kept=$3
    [ "$kept" = all ] && kept=$ch
    # The simulator must lie clear of the control window's top rows.
    local apart=0
    if (( sx >= cx + cw || sx + sw <= cx || sy >= cy + kept || sy + sh <= cy )); then apart=1; fi
    echo "$1 $2: control $cw x $ch at $cx,$cy; simulator $sw x $sh at $sx,$sy"
    [ "$apart" -eq 1 ]
)

passes=0 failures=0
for row in "1920x1080 none all" "2560x1440 openbox all" "1920x1080 openbox 130" "1024x768 none 100"; do
    read -r size manager kept <<<"$row"
    status=0
    run_case "$size" "$manager" "$kept" || status=$?
    if [ "$status" -eq 2 ]; then
        echo "the X server refused a program's connection: once more, on a new one"
        status=0
        run_case "$size" "$manager" "$kept" || status=$?
    fi
    if [ "$status" -eq 0 ]; then
        echo "PASS: $row"; passes=$((passes + 1))
    else
        echo "FAIL: $row"; failures=$((failures + 1))
    fi
done
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
