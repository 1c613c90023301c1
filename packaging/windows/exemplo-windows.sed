# The example settings file for Windows, from the Linux one (pack.sh).
# Every setting commented out.
s/^\([a-z][a-z0-9-]* =\)/#\1/
# The places a Windows store uses: the catalogue and the copy where the
# service's account (LocalService) reads them, the password file libpq reads.
s|/var/lib/lumicador/produtos\.db|C:\\ProgramData\\Lumicador\\produtos.db|
s|/var/lib/lumicador/copia\.db|C:\\Windows\\ServiceProfiles\\LocalService\\AppData\\Local\\Lumicador\\copia.db|
s|~/\.pgpass, nunca daqui|%APPDATA%\\postgresql\\pgpass.conf; o do serviço, de\
# C:\\Windows\\ServiceProfiles\\LocalService\\AppData\\Roaming\\postgresql\\pgpass.conf;\
# nunca daqui|
# The network's CA, for verify-full: root.crt beside the password file, or
# named in the URL.
s|^\(#catalogo = postgresql://.*\)$|\1\
# (o CA da rede: root.crt na pasta do pgpass.conf, ou na URL:\
# ...\&sslrootcert=C:\\ProgramData\\Lumicador\\ca.crt)|
# A copy for the service lives in its own account's folder, which it can write.
s|^\(# quando o catálogo muda, que responde quando o servidor não responde\.\)$|\1\
# O serviço do Windows grava a cópia na pasta da sua conta, como abaixo.|
s/$/\r/
