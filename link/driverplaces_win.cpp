#include "driverplaces.h"

#include <QCoreApplication>
#include <QDir>

#include <windows.h>

QString driverFileName()
{
    return QStringLiteral("UlmexLpt.dll");
}

QStringList driverCandidates(const QString &programFolder)
{
    return {QDir(programFolder).filePath(driverFileName()), QStringLiteral("UlmexLpt")};
}

QString driverInstallHint()
{
    return QCoreApplication::translate("UlmexLpt",
                                       "Copie o %1 do fabricante dos terminais para a pasta do programa (%2).")
        .arg(driverFileName(), QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
}

void restrictLibrarySearch()
{
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}
