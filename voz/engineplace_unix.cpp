/*
 * Prefers an executable espeak-ng beside the running program, else names the one in /usr/bin
 * without checking it: its absence shows only on starting it.
 */
#include "voz/engineplace.h"

#include <QCoreApplication>
#include <QFileInfo>

QString speechProgram()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/espeak-ng");
    return QFileInfo(beside).isExecutable() ? beside : QStringLiteral("/usr/bin/espeak-ng");
}

// The system's program knows its data's place.
QStringList speechDataArguments()
{
    return {};
}

QString speechProgramHint()
{
    return QCoreApplication::translate("SpeechEngine", "instale o pacote espeak-ng");
}
