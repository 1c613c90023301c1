#!/usr/bin/env bash
# Opens the control window and the simulator under a real X server and checks
# that each names itself after its desktop entry (WM_CLASS) and shows its icon
# (_NET_WM_ICON), as a desktop's task bar reads them.
# Usage: check_identity.sh CONTROL_PROGRAM SIMULATOR_PROGRAM
set -euo pipefail
control=$1 simulator=$2
source "$(dirname "$0")/../../scripts/xwindows.sh"
use_scratch

start_xvfb 1280x800
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
"$control" & pids+=($!)
"$simulator" & pids+=($!)

passes=0 failures=0
for entry in "Lumicador de Pre:lumicador" "Simulador de terminais:lumicador-simulador"; do
    title=${entry%%:*} name=${entry#*:}
    window=$(find_window "$title")
    if [ -z "$window" ]; then
        echo "FAIL: no window \"$title\""; failures=$((failures + 1)); continue
    fi
    class=$(xprop -id "$window" WM_CLASS)
    icon=$(xprop -id "$window" _NET_WM_ICON)
    if [ "$class" = "WM_CLASS(STRING) = \"$name\", \"$name\"" ] && grep -q "Icon (" <<<"$icon"; then
        echo "PASS: $name: WM_CLASS and icon"; passes=$((passes + 1))
    else
        echo "FAIL: $name: $class; $(head -c 80 <<<"$icon")"; failures=$((failures + 1))
    fi
done
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
