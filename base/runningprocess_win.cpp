/*
 * Asks Windows for a process's start time and program path through one handle, opened with limited
 * query rights and closed before returning. A start time that cannot be read leaves both fields
 * empty, a path that cannot be read only the program. Paths are compared as text, without looking
 * at the disk.
 */
#include "runningprocess.h"

#include <QDir>

#include <windows.h>

namespace {

QDateTime fromFileTime(const FILETIME &time)
{
    // 100 ns steps since 1601-01-01, 11644473600 s before the Unix epoch.
    const qint64 steps = (static_cast<qint64>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // 116444736000000000 steps make 11644473600000 ms and so give 0, the Unix epoch.
    return QDateTime::fromMSecsSinceEpoch(steps / 10000 - Q_INT64_C(11644473600000));
}

} // namespace

RunningProcess RunningProcess::find(qint64 processId)
{
    if (processId <= 0 || processId > MAXDWORD)
        return {};
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
    if (!process)
        return {};
    RunningProcess found;
    DWORD exitCode = 0;
    FILETIME created, exited, kernel, user;
    // An ended process can still be opened while a handle to it remains, so the exit code tells
    // whether it runs.
    if (::GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE
        && ::GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        found.started = fromFileTime(created);
        wchar_t path[MAX_PATH * 2];
        DWORD size = MAX_PATH * 2;
        if (::QueryFullProcessImageNameW(process, 0, path, &size))
            found.program = QDir::fromNativeSeparators(QString::fromWCharArray(path, static_cast<int>(size)));
    }
    ::CloseHandle(process);
    return found;
}

bool sameProgramFile(const QString &one, const QString &other)
{
    return !one.isEmpty()
           && QDir::cleanPath(QDir::fromNativeSeparators(one))
                      .compare(QDir::cleanPath(QDir::fromNativeSeparators(other)), Qt::CaseInsensitive)
                  == 0;
}
