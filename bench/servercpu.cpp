/*
 * Adds up a PostgreSQL server's CPU time from /proc, starting from the process number in its data
 * folder. The postmaster's record covers itself and the children it has waited for; a scan of all
 * processes then adds the children still running.
 */
#include "bench/servercpu.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

// The fields of /proc/PID/stat after the command's name in brackets,
// counting from the state as 0.
QList<QByteArray> statFields(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The name may itself hold spaces or brackets, so the cut is made after the last one: "42 (a)
    // b) S 1" leaves "S 1".
    return line.mid(line.lastIndexOf(')') + 2).trimmed().split(' ');
}

// utime, stime, cutime and cstime, in clock ticks, after the state.
constexpr int parentField = 1, userField = 11, systemField = 12, childUserField = 13, childSystemField = 14;

double ticksAt(const QList<QByteArray> &fields, std::initializer_list<int> at)
{
    double ticks = 0;
    for (const int field : at)
        ticks += fields.value(field).toDouble();
    return ticks;
}

} // namespace

double serverCpuSeconds(const QString &dataFolder)
{
    QFile pidFile(dataFolder + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return -1;
    const QString postmaster = QString::fromLatin1(pidFile.readLine().trimmed());
    const QList<QByteArray> own = statFields(postmaster);
    if (own.size() <= childSystemField)
        return -1;
    double ticks = ticksAt(own, {userField, systemField, childUserField, childSystemField});
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : processes) {
        const QList<QByteArray> fields = statFields(pid);
        // A process that ended since the listing gives too few fields and is skipped.
        if (fields.size() > systemField && QString::fromLatin1(fields[parentField]) == postmaster)
            ticks += ticksAt(fields, {userField, systemField});
    }
    // At 100 ticks a second, 250 ticks are 2.5 s.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}
