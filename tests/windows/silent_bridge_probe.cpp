// Beside a bridge that never says it is ready: the load gives up after its
// bound with a message that says so, the event loop runs all the while (a
// window would keep answering), and the bridge is ended. Exits 0 when so.

#include "link/ulmexlpt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

int fail(const QString &why)
{
    std::fprintf(stderr, "%s\n", why.toUtf8().constData());
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    const QString beat = QDir(work.path()).filePath(QStringLiteral("batidas.txt"));
    qputenv("SILENT_BRIDGE_BEAT", QDir::toNativeSeparators(beat).toLocal8Bit());
    qputenv("LUMICADOR_PONTE", "sempre");

    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(100);
    UlmexLpt driver;
    if (driver.load())
        return fail(QStringLiteral("a bridge that never got ready was used"));
    if (!driver.errorString().contains(QStringLiteral("não ficou pronta em 10 segundos")))
        return fail(QStringLiteral("the error does not say the bridge never got ready: ") + driver.errorString());
    if (ticks < 50)
        return fail(QStringLiteral("the event loop ran %1 times in the wait").arg(ticks));

    const qint64 before = QFileInfo(beat).size();
    QThread::msleep(1000);
    if (before == 0 || QFileInfo(beat).size() != before)
        return fail(QStringLiteral("the bridge was not ended (its file: %1 bytes, then %2)")
                        .arg(before)
                        .arg(QFileInfo(beat).size()));
    std::printf("%s\n", driver.errorString().toUtf8().constData());
    return 0;
}
