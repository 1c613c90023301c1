/*
 * Builds the folder's path from LOCALAPPDATA and makes sure it exists, returning either the path
 * or an error.
 */
#include "runtimefolder.h"

#include <QCoreApplication>
#include <QDir>

// The user's own local application data: Windows keeps it to that user.
RuntimeFolder RuntimeFolder::find()
{
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    if (local.isEmpty())
        return {{},
                QCoreApplication::translate("RuntimeFolder",
                                            "LOCALAPPDATA não está definida: este usuário não tem pasta de trabalho.")};
    const QString own = QDir(QDir::fromNativeSeparators(local)).filePath(QStringLiteral("Lumicador"));
    // mkpath also succeeds when the folder is already there, so later runs take the same way as
    // the first.
    if (!QDir().mkpath(own))
        return {{},
                QCoreApplication::translate("RuntimeFolder", "A pasta %1 não pôde ser criada.")
                    .arg(QDir::toNativeSeparators(own))};
    return {own, {}};
}
