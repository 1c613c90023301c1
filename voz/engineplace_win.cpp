/*
 * Engine and voice data are both looked for in the running program's own folder, with no fallback
 * and no check here that they exist; the hint names both.
 */
#include "voz/engineplace.h"

#include <QCoreApplication>
#include <QDir>

QString speechProgram()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/espeak-ng.exe"));
}

// The data folder beside it.
QStringList speechDataArguments()
{
    return {QStringLiteral("--path=") + QDir::toNativeSeparators(QCoreApplication::applicationDirPath())};
}

QString speechProgramHint()
{
    return QCoreApplication::translate("SpeechEngine", "ponha espeak-ng.exe e a pasta espeak-ng-data na pasta do "
                                                       "Lumicador");
}
