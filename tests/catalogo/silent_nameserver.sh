#!/usr/bin/env bash
# Runs PROGRAM where the only name server is 127.0.0.2, on which the program
# itself listens and never answers: in a mount namespace of its own, with a
# resolv.conf of the test's bound over /etc/resolv.conf. Needs root (exit 77,
# skipped, otherwise).
#   silent_nameserver.sh PROGRAM
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: a mount namespace of its own needs root"
    exit 77
fi
conf=$(mktemp)
trap 'rm -f "$conf"' EXIT
echo "nameserver 127.0.0.2" >"$conf"
# shellcheck disable=SC2016
exec unshare --mount --propagation private sh -c 'mount --bind "$1" /etc/resolv.conf && shift && exec "$@"' \
    sh "$conf" "$1"
