#pragma once

#include <QString>

// An exclusive advisory lock on an open file, which the system gives up when
// the process holding it ends however it ends: nothing a crash or a power cut
// leaves on disk can keep the lock taken. The holder's process number may be
// kept in the file, for messages. Platform code: lockedfile_unix.cpp,
// lockedfile_win.cpp.
class LockedFile
{
public:
    enum class Result { Locked, Busy, Failed };
    // Whether the holder writes its process number into the file.
    enum class Mark { WithProcess, Untouched };

    LockedFile() = default;
    ~LockedFile();
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

    // Takes the lock without waiting, creating the file when missing; on
    // success writes this process's number into it, unless told not to.
    Result lock(const QString &path, Mark mark = Mark::WithProcess);
    void unlock();

    // The process number the holder wrote, 0 when there is none or it names no
    // holder (its process has ended, or the number is now another's).
    static qint64 holderOf(const QString &path);

private:
    qintptr m_handle = -1;
};
