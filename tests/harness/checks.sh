# What the shell checks share, sourced by them:
#   source "$(dirname "$0")/../harness/checks.sh"

# fail MESSAGE...: the check ends here, failed.
fail() { echo "FAIL: $*" >&2; exit 1; }

# check DESCRIPTION COMMAND...: one named check among many, counted; the
# script ends with checks_done, which fails when any of them did.
passes=0 failures=0
check() {
    local what=$1; shift
    if "$@"; then echo "PASS: $what"; passes=$((passes + 1)); else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
checks_done() {
    echo "$passes passed, $failures failed"
    [ "$failures" -eq 0 ]
}
