#include "catalogo/conexao/passwordfile.h"

QString passwordFileName()
{
    return QStringLiteral("~/.pgpass");
}
