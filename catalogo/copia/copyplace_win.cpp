#include "catalogo/copia/copyplace.h"

// A folder's access list is not looked at on Windows yet: a copy's folder is
// taken as the store's technician gave it.
QString othersMayWriteIn(const QString &)
{
    return {};
}
