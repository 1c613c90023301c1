#include "voz/engineplace.h"

#include <QCoreApplication>
#include <QDir>

QString speechProgram()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/espeak-ng.exe"));
}

QString speechProgramHint()
{
    return QCoreApplication::translate("SpeechEngine", "ponha espeak-ng.exe e a pasta espeak-ng-data na pasta do "
                                                       "Lumicador");
}
