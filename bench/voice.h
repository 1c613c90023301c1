#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// The floor of the terminals' voice: eSpeak NG alone, kept running as the
// program keeps it, each answer written as a line and timed to the first
// byte of its samples, with no player, mixer or sound device behind it.
struct VoiceFloor
{
    double firstByteP50Ms = 0;
    double firstByteP99Ms = 0;
    double cpuMsPerAnswer = 0;
    QString error;
};

// What terminal 1 says in the bench: answers of several lengths.
QStringList benchAnswers();
// The engine alone saying `texts`, each as the program says it.
VoiceFloor measureVoiceFloor(const QString &program, const QStringList &texts);
// CPU time the processes named `name` whose parent is `parent` have used, in ms.
double childrenCpuMs(pid_t parent, const QByteArray &name);
