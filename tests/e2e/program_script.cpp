// The program itself, run as a user would start it, on the recording driver
// copied beside it: the service started at once with a "ç" in the idle message,
// a 14-digit code typed with a backspace in it, its answer, and the idle message
// rotation after it. Every call but the key polls, and every frame byte, is
// compared with the file named, the same one on every platform.
//   program_script EXPECTED PROGRAM DRIVER [BRIDGE]
// With BRIDGE, the driver is hosted by that bridge program.

#include "link/driverplaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

constexpr int givenUpAfterMs = 90000;
constexpr int endWaitMs = 30000;
const char typedKeys[] = "31 32 33 34 35 36 37 08 38 39 30 31 32 33 34 35"; // "1234567", backspace, "89012345"

QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).remove(u'\r').split(u'\n', Qt::SkipEmptyParts);
}

bool copyInto(const QDir &folder, const QString &from, const QString &name)
{
    return QFile::copy(from, folder.filePath(name));
}

// Runs the event loop until the program has ended, `enough` holds (asked every
// 100 ms) or `ms` have passed. The end is only ever seen through the event
// loop: seen by waitForFinished() instead, under Wine, the thread pool's own
// report of that end could still be on its way and reach the freed process
// object (this program crashed so once).
void waitFor(QProcess &process, const std::function<bool()> &enough, int ms)
{
    if (process.state() == QProcess::NotRunning)
        return;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (enough())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    check.start(100);
    loop.exec();
}

// The calls the program made until as many as expected had come, or it ended.
QStringList run(const QStringList &arguments, int expectedCount)
{
    QTemporaryDir work;
    const QDir folder(work.path());
    const QString program = folder.filePath(QFileInfo(arguments[1]).fileName());
    if (!copyInto(folder, arguments[1], QFileInfo(program).fileName())
        || !copyInto(folder, arguments[2], driverFileName())
        || (arguments.size() > 3 && !copyInto(folder, arguments[3], QFileInfo(arguments[3]).fileName()))) {
        std::fprintf(stderr, "the programs cannot be copied to %s\n", qPrintable(work.path()));
        return {};
    }
    const QString log = folder.filePath(QStringLiteral("calls.txt"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("RECORDER_LOG"), QDir::toNativeSeparators(log));
    environment.insert(QStringLiteral("RECORDER_KEYS"), QString::fromLatin1(typedKeys));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.path()); // the port lock's, where taken from there
    if (arguments.size() > 3)
        environment.insert(QStringLiteral("LUMICADOR_PONTE"), QStringLiteral("sempre"));

    QProcess lumicador;
    lumicador.setProcessEnvironment(environment);
    lumicador.setProcessChannelMode(QProcess::ForwardedChannels);
    lumicador.start(program, {QStringLiteral("--iniciar"), QStringLiteral("--mensagem1"), QStringLiteral("Promoção")});
    waitFor(lumicador, [&] { return linesOf(log).size() >= expectedCount; }, givenUpAfterMs);
    lumicador.kill();
    waitFor(lumicador, [] { return false; }, endWaitMs);
    return linesOf(log);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 3 || arguments.size() > 4) {
        std::fprintf(stderr, "uso: program_script ESPERADO PROGRAMA DRIVER [PONTE]\n");
        return 2;
    }
    const QStringList want = linesOf(arguments[0]);
    if (want.isEmpty()) {
        std::fprintf(stderr, "%s cannot be read\n", qPrintable(arguments[0]));
        return 2;
    }
    const QStringList got = run(arguments, want.size()).mid(0, want.size());
    if (got == want)
        return 0;
    std::fprintf(stderr, "The calls differ from %s. Got:\n%s\n", qPrintable(arguments[0]),
                 qPrintable(got.join(u'\n')));
    return 1;
}
