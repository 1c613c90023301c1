/*
 * Puts the log in a folder of the user's local application data, never on standard error.
 */
#include "logplace.h"

#include <QDir>

LogPlace LogPlace::find()
{
    QString local = qEnvironmentVariable("LOCALAPPDATA");
    if (!QDir::isAbsolutePath(local))
        local = QDir::homePath() + QStringLiteral("/AppData/Local");
    return {false, QDir::fromNativeSeparators(local) + QStringLiteral("/Lumicador")};
}
