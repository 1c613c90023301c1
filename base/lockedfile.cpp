/*
 * Reads the holder's number without taking or testing the lock.
 */
#include "lockedfile.h"

#include <QFile>

qint64 LockedFile::holderOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.read(32).trimmed().toLongLong();
}
