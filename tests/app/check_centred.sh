#!/usr/bin/env bash
# Opens the control window under a real X server with a window manager that
# frames it (Xvfb and openbox, on a free display) and checks that the window is
# centred on the screen frame included, as a person sees it.
# Usage: check_centred.sh PROGRAM
set -euo pipefail
program=$1
source "$(dirname "$0")/../../scripts/xwindows.sh"
use_scratch

start_xvfb 1024x768
start_openbox

mkdir -m 700 "$work/run"
XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb "$program" &
pids+=($!)
window=$(find_window "Lumicador de Pre")
[ -n "$window" ] || { echo "FAIL: the window did not open"; exit 1; }
wait_framed "$window"

read -r fx fy fw fh left top < <(frame_rect "$window")
screen=$(xwininfo -root | awk '/-geometry/ {print $2}')
screen_width=${screen%%x*} screen_height=${screen#*x}; screen_height=${screen_height%%+*}

# Twice the distance between the frame's centre and the screen's, each way.
dx=$(( fx * 2 + fw - screen_width ))
dy=$(( fy * 2 + fh - screen_height ))
echo "frame $fw x $fh at $fx,$fy (left $left, top $top); off centre by $dx/2, $dy/2 px"
if [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] && [ "$top" -gt 0 ]; then
    echo "1 passed, 0 failed"
else
    echo "0 passed, 1 failed"
    exit 1
fi
