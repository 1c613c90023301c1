# Sourced by the Windows checks: the processes of this test run's Wine prefix.
#   prefix_processes PATTERN   the numbers of the processes whose command line
#                              matches PATTERN (pgrep -f) and that run in
#                              $WINEPREFIX, a line each
prefix_processes() {
    local pid
    for pid in $(pgrep -f "$1" || true); do
        tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "WINEPREFIX=$WINEPREFIX" && echo "$pid"
    done
    return 0
}
