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
openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep window >/dev/null && break; sleep 0.1; done
sleep 1 # openbox names itself a little before it frames new windows

mkdir -m 700 "$work/run"
XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb "$program" &
pids+=($!)
window=$(find_window "Lumicador de Pre")
for _ in $(seq 100); do
    [ -n "$window" ] && xprop -id "$window" _NET_FRAME_EXTENTS | grep '=' >/dev/null && break
    sleep 0.1
done
[ -n "$window" ] || { echo "FAIL: the window did not open"; exit 1; }
sleep 0.5 # let a move after framing land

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
