#include "voz/engineplace.h"

#include <QCoreApplication>
#include <QDir>

QString speechProgram()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/espeak-ng.exe"));
}
