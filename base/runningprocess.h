#pragma once

#include <QDateTime>
#include <QString>

// A process running now, as the system tells it: the program file it was
// started from ('/' between folders) and when it started. Both empty when no
// such process runs or it cannot be told (another user's process may be
// hidden). Platform code: runningprocess_unix.cpp (/proc), runningprocess_win.cpp.
struct RunningProcess
{
    QString program;
    QDateTime started;

    static RunningProcess find(qint64 processId);
};

// Whether two program files are one: the same file (on Windows, the same path
// without regard to case, as the system compares them).
bool sameProgramFile(const QString &one, const QString &other);
