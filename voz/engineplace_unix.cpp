#include "voz/engineplace.h"

#include <QCoreApplication>
#include <QFileInfo>

QString speechProgram()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/espeak-ng");
    return QFileInfo(beside).isExecutable() ? beside : QStringLiteral("/usr/bin/espeak-ng");
}

QString speechProgramHint()
{
    return QCoreApplication::translate("SpeechEngine", "instale o pacote espeak-ng");
}
