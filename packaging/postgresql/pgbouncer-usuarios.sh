#!/bin/sh
# PgBouncer's list of logins (its auth_file) from the server's own SCRAM
# secrets: the head office's matriz and every login of the stores' role loja,
# per-store logins included. Run as root on the pooler's machine after each
# new store login (or a changed password), then reload the pooler:
#   sh pgbouncer-usuarios.sh /etc/pgbouncer/userlist.txt -h SERVIDOR -U postgres
#   systemctl reload pgbouncer
# The options after the file are psql's, for a superuser (only one reads the
# secrets). The new list takes the place of the old one whole, with its owner
# and mode (the pooler's user reads it; nobody else does).
set -eu
list=$1
shift
new=$(mktemp "$list.XXXXXX")
trap 'rm -f "$new"' EXIT
psql "$@" -X -q -At -v ON_ERROR_STOP=1 -d postgres -c "
    SELECT format('\"%s\" \"%s\"', replace(rolname, '\"', '\"\"'), rolpassword)
    FROM pg_authid
    WHERE rolcanlogin AND rolpassword LIKE 'SCRAM-SHA-256\$%'
      AND (rolname = 'matriz' OR pg_has_role(oid, 'loja', 'MEMBER'))
    ORDER BY rolname" >"$new"
if [ -e "$list" ]; then
    chown --reference="$list" "$new"
    chmod --reference="$list" "$new"
else
    chmod 640 "$new"
fi
mv "$new" "$list"
trap - EXIT
