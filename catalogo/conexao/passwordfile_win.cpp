/*
 * Returns fixed texts for people to read; %APPDATA% stays unexpanded.
 */
#include "catalogo/conexao/passwordfile.h"

QString passwordFileName()
{
    return QStringLiteral("%APPDATA%\\postgresql\\pgpass.conf");
}

QString caFileName()
{
    return QStringLiteral("%APPDATA%\\postgresql\\root.crt");
}
