#include "lockedfile.h"

#include "base/runningprocess.h"

#include <QFile>
#include <QFileInfo>

qint64 LockedFile::holderOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const qint64 written = file.read(32).trimmed().toLongLong();
    // A number left by a holder that ended, or one a later process was given
    // since, names nobody: the holder started before it wrote its number.
    const QDateTime started = RunningProcess::find(written).started;
    const QDateTime changed = QFileInfo(file).lastModified();
    return started.isValid() && started <= changed.addSecs(2) ? written : 0;
}
