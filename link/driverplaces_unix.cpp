#include "driverplaces.h"

#include <QCoreApplication>
#include <QDir>

QString driverFileName()
{
    return QStringLiteral("libUlmexLpt.so");
}

// The installed stand-in's folder is an absolute path fixed at build time: a
// path relative to the program would lead wherever the program was copied to.
// The program's own folder counts when it runs from a folder of its own (a
// build, a copied folder), not from the system's folder of programs.
QStringList driverCandidates(const QString &programFolder)
{
    const QDir programDir(programFolder);
    const QDir installedStandIn(QStringLiteral(LUMICADOR_DRIVER_DIR));
    QStringList candidates{installedStandIn.filePath(driverFileName()), QStringLiteral("UlmexLpt")};
    if (programDir.absolutePath() != QDir(QStringLiteral(LUMICADOR_BIN_DIR)).absolutePath())
        candidates.prepend(programDir.filePath(driverFileName()));
    return candidates;
}

QString driverInstallHint()
{
    return QCoreApplication::translate("UlmexLpt",
                                       "Instale o driver UlmexLpt do fabricante dos terminais (%1 nas pastas "
                                       "de bibliotecas do sistema) ou, para usar os terminais simulados, o "
                                       "pacote lumicador-simulador.")
        .arg(driverFileName());
}

bool hostedByBridge(PeMachine)
{
    return false; // no bridge for the libraries of this system
}
