#pragma once

#include <QString>

// Where libpq reads the passwords of PostgreSQL servers when PGPASSFILE names
// no other file, as a user writes it: ~/.pgpass on Linux,
// %APPDATA%\postgresql\pgpass.conf on Windows. Platform code:
// passwordfile_unix.cpp, passwordfile_win.cpp.
QString passwordFileName();
// Where libpq looks for the CA that signed the server's certificate when the
// URL names none (sslrootcert), as a person would write it.
QString caFileName();
