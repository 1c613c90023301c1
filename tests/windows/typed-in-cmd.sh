# Sourced by the Windows checks: a command typed in cmd.exe, as a technician
# types it in a console window, on a terminal of its own (script) so that cmd
# has a console; wide enough that no line is folded.
#   typed_in_cmd FOLDER COMMAND   prints what the terminal showed, and ends
#                                 with cmd's exit status (the program's)
typed_in_cmd() {
    local wine_run
    wine_run="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine-run"
    (cd / && script -qec "stty cols 250; $wine_run cmd /c \"cd /d $1 && $2\"" /dev/null)
}
