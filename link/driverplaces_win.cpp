#include "driverplaces.h"

#include <QCoreApplication>
#include <QDir>

#include <windows.h>

QString driverFileName()
{
    return QStringLiteral("UlmexLpt.dll");
}

namespace {

// A folder of the system's, from a call like GetSystemDirectoryW.
QString systemFolder(UINT(WINAPI *folderOf)(LPWSTR, UINT))
{
    wchar_t path[MAX_PATH];
    const UINT length = folderOf(path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? QString::fromWCharArray(path, length) : QString();
}

} // namespace

// Every place as a full path: a bare name would let the system's search start
// again at the program's folder, past the check that refused a file there.
// The stand-in installed with the simulator comes last, so a real driver
// anywhere wins.
QStringList driverCandidates(const QString &programFolder)
{
    QStringList candidates{QDir(programFolder).filePath(driverFileName())};
    for (const QString &folder : {systemFolder(::GetSystemDirectoryW), systemFolder(::GetWindowsDirectoryW)}) {
        if (!folder.isEmpty())
            candidates << QDir(folder).filePath(driverFileName());
    }
    return candidates << QDir(programFolder).filePath(QStringLiteral("simulador/") + driverFileName());
}

QString driverInstallHint()
{
    return QCoreApplication::translate("UlmexLpt",
                                       "Copie o %1 do fabricante dos terminais para a pasta do programa (%2).")
        .arg(driverFileName(), QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
}

bool hostedByBridge(PeMachine machine)
{
    return (machine == PeMachine::I386 && ownPeMachine() == PeMachine::Amd64)
           || qEnvironmentVariable("LUMICADOR_PONTE") == QLatin1String("sempre");
}
