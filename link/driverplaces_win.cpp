#include "driverplaces.h"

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

void restrictLibrarySearch()
{
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}
