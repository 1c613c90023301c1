/*
 * Holds the lock through an open descriptor in m_handle; closing it is all unlock does, and the
 * file stays on disk.
 */
#include "lockedfile.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

LockedFile::~LockedFile()
{
    unlock();
}

LockedFile::Result LockedFile::lock(const QString &path, Mark mark)
{
    // A lock this object still held would conflict with the new descriptor and read as Busy.
    unlock();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Result::Failed;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Result::Busy : Result::Failed;
    }
    // Written only once the lock is held, so a failed attempt never wipes the holder's number.
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    if (mark == Mark::WithProcess
        && (::ftruncate(fd, 0) != 0
            || ::pwrite(fd, pid.constData(), static_cast<size_t>(pid.size()), 0) != pid.size())) {
        ::close(fd);
        return Result::Failed;
    }
    m_handle = fd;
    return Result::Locked;
}

void LockedFile::unlock()
{
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle)); // closing the file gives the lock up
    m_handle = -1;
}
