#include "runningprocess.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

// When the system started, from /proc/stat's "btime" line.
qint64 bootSeconds()
{
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // /proc's files tell no size (atEnd() holds from the start): read whole.
    for (const QByteArray &line : stat.readAll().split('\n')) {
        if (line.startsWith("btime "))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// The process's start, from the 22nd field of /proc/PID/stat (clock ticks
// after the boot); the second field, the program's name in parentheses, may
// hold spaces, so fields are counted after its last ')'.
QDateTime startOf(qint64 processId)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.read(4096);
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const qint64 boot = bootSeconds();
    if (fields.size() < 20 || boot < 0)
        return {};
    const qint64 ticks = fields.at(19).toLongLong();
    return QDateTime::fromMSecsSinceEpoch(boot * 1000 + ticks * 1000 / ::sysconf(_SC_CLK_TCK));
}

} // namespace

RunningProcess RunningProcess::find(qint64 processId)
{
    if (processId <= 0)
        return {};
    const QDateTime started = startOf(processId);
    if (!started.isValid())
        return {};
    return {QFileInfo(QStringLiteral("/proc/%1/exe").arg(processId)).symLinkTarget(), started};
}

bool sameProgramFile(const QString &one, const QString &other)
{
    return !one.isEmpty() && QFileInfo(one).canonicalFilePath() == QFileInfo(other).canonicalFilePath();
}
