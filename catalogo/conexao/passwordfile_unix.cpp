/*
 * Returns fixed texts for people to read; the tilde stays unexpanded.
 */
#include "catalogo/conexao/passwordfile.h"

QString passwordFileName()
{
    return QStringLiteral("~/.pgpass");
}

QString caFileName()
{
    return QStringLiteral("~/.postgresql/root.crt");
}
