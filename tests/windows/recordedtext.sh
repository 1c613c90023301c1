# shellcheck shell=bash
# What a program under Wine wrote to its terminals through the recording
# driver (RECORDER_LOG) and what the test types on them (RECORDER_KEYS_FILE),
# sourced by the checks that run the program itself:
#   source "$(dirname "$0")/recordedtext.sh"

# shown_on LOG TERMINAL TEXT COUNT: the terminal's display got TEXT (ASCII) at
# least COUNT times, within 60 s; says what it got when not.
shown_on() {
    local log=$1 terminal=$2 text=$3 count=$4 hex
    hex=$(printf '%s' "$text" | od -An -tx1 | tr 'a-f' 'A-F' | xargs)
    for _ in $(seq 300); do
        [ "$(grep -c "^Dll_Acesso(FE 30 3$terminal 44 .*$hex" "$log" || true)" -ge "$count" ] && return 0
        sleep 0.2
    done
    echo "terminal $terminal did not show \"$text\" $count times: $(tr '\n' ' ' <"$log" | tail -c 2000)"
    return 1
}

# type_on KEYS TERMINAL CODE: the code's digits and Enter, as the terminal's keypad sends them.
type_on() {
    local keys=$1 terminal=$2 code=$3 line="" i
    for ((i = 0; i < ${#code}; i++)); do line+=$(printf '%02X ' "'${code:i:1}"); done
    if [ "$terminal" = 1 ]; then line="1: $line"; fi
    printf '%s0D\n' "$line" >>"$keys"
}
