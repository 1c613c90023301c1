#include "catalogo/conexao/passwordfile.h"

QString passwordFileName()
{
    return QStringLiteral("%APPDATA%\\postgresql\\pgpass.conf");
}
