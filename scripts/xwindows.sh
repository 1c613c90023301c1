# Sourced by the scripts and tests that work with real windows: a virtual X
# server on a display it picks itself, checked to have started, and a way to
# find a window by its title and measure it.

# Sets $work, a scratch folder, and $pids, the processes started: on exit they
# are stopped and the folder removed.
use_scratch() {
    work=$(mktemp -d)
    pids=()
    trap 'kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
}

# Starts Xvfb with a screen of the size given (WIDTHxHEIGHT) and exports DISPLAY,
# once the server answers there and is this one. A server that named its
# display and then did not answer, or ended while an older server of the same
# number, going away, still answered there, is started again.
start_xvfb() {
    local attempt
    for attempt in 1 2 3; do
        rm -f "$work/display"
        Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
        pids+=($!)
        for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
        if [ -s "$work/display" ]; then
            export DISPLAY=":$(head -n 1 "$work/display")"
            for _ in $(seq 50); do
                kill -0 "${pids[-1]}" 2>/dev/null || break
                if xwininfo -root >/dev/null 2>&1; then
                    sleep 0.2
                    kill -0 "${pids[-1]}" 2>/dev/null && xwininfo -root >/dev/null 2>&1 && return 0
                    break
                fi
                sleep 0.1
            done
        fi
        kill "${pids[-1]}" 2>/dev/null || true
        echo "Xvfb did not answer (attempt $attempt)" >&2
    done
    echo "FAIL: Xvfb did not start"
    exit 1
}

# Starts openbox on $DISPLAY and waits until it has named itself the window
# manager; its output goes to $work/openbox.log for wait_framed to show.
start_openbox() {
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    openbox_pid=$!
    for _ in $(seq 300); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && { sleep 1; return 0; }
        kill -0 "$openbox_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "FAIL: openbox did not start; it said:"; cat "$work/openbox.log"
    exit 1
}

# Waits, up to a minute, until the window manager has framed the window with
# the id given; fails saying whether openbox is still running and what it said.
wait_framed() {
    for _ in $(seq 600); do
        xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '=' && { sleep 0.5; return 0; }
        kill -0 "$openbox_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$openbox_pid" 2>/dev/null && echo "FAIL: openbox runs but never framed the window" \
        || echo "FAIL: openbox ended before it framed the window"
    cat "$work/openbox.log"
    exit 1
}

# Prints the id of the first window whose title starts with the text given,
# waiting up to ten seconds for it; prints nothing if it never comes.
find_window() {
    local id=""
    for _ in $(seq 100); do
        id=$(xwininfo -root -tree | awk -v title="\"$1" 'index($0, title) && !found {print $1; found = 1}')
        [ -n "$id" ] && break
        sleep 0.1
    done
    echo "$id"
}

# Prints x y width height of the window with the id given, its frame included
# when a window manager framed it, then the frame's left and top widths.
frame_rect() {
    local extents left=0 right=0 top=0 bottom=0
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
    [ -n "$extents" ] && read -r left right top bottom <<<"$extents"
    xwininfo -id "$1" | awk -v l="$left" -v r="$right" -v t="$top" -v b="$bottom" '
        /Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2}
        END {print x - l, y - t, w + l + r, h + t + b, l, t}'
}
