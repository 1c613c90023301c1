/*
 * Measures what an idle program costs by running short-lived children in turn, some alone and some
 * beside a server that stays up for all the windows. Each child prints lines of a name and
 * numbers, which runChild turns into lists; measureIdle files them under a prefix for the kind of
 * run, one value per window, and finally reduces each list to a median, lowest and highest. The
 * server's CPU time is sampled from /proc at the moments the client's own output marks.
 */
#include "idle.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>

Spread Spread::of(QList<double> values)
{
    if (values.isEmpty())
        return {};
    std::sort(values.begin(), values.end());
    // With an even count the median is the upper of the middle two: 1, 2, 3, 4 gives 3.
    return {values[values.size() / 2], values.first(), values.last()};
}

QHash<QString, QList<double>> runChild(const QString &program, const QStringList &arguments,
                                       const std::function<void(const QByteArray &)> &onLine)
{
    QProcess child;
    child.start(program, arguments);
    QHash<QString, QList<double>> figures;
    QElapsedTimer clock;
    clock.start();
    // A child that has exited may still have whole lines buffered, so the loop goes on until they
    // are read. The 120 s limit bounds a child that hangs.
    while (clock.elapsed() < 120000 && (child.state() != QProcess::NotRunning || child.canReadLine())) {
        // Waits at most 100 ms at a time, so that the clock and the child's state are looked at
        // again even when nothing is printed.
        if (!child.canReadLine() && !child.waitForReadyRead(100))
            continue;
        const QByteArray line = child.readLine().trimmed();
        if (onLine)
            onLine(line);
        // "pass-us 12 15 30" is kept as pass-us with 12, 15 and 30. A line of one word reaches
        // onLine but leaves no figure, and a name printed twice keeps its last values.
        const QList<QByteArray> words = line.split(' ');
        QList<double> values;
        for (qsizetype i = 1; i < words.size(); ++i)
            values << words[i].toDouble();
        if (words.size() > 1)
            figures.insert(QString::fromLatin1(words[0]), values);
    }
    child.waitForFinished();
    return figures;
}

namespace {

// CPU time of every thread of a process so far, in milliseconds.
double processCpuMs(qint64 pid)
{
    double ns = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        // The first number is the thread's time on the CPU in nanoseconds. A thread that ended
        // since the listing cannot be opened and adds nothing.
        if (schedstat.open(QIODevice::ReadOnly))
            ns += schedstat.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

// A server process that stays up across the windows.
struct Server
{
    QProcess process;
    bool start(const QString &program, const QStringList &arguments, const QString &socket)
    {
        process.start(program, arguments);
        // The socket's file appearing is the sign that the server is up, waited for up to 200
        // times 25 ms, or 5 s.
        for (int i = 0; i < 200 && !QFileInfo::exists(socket); ++i)
            QThread::msleep(25);
        return QFileInfo::exists(socket);
    }
    // Also runs when measureIdle returns early, so neither server outlives the measurement.
    ~Server()
    {
        process.kill();
        process.waitForFinished();
    }
};

// Runs a client child and tells its figures, with the server's CPU a second
// over the client's own measuring window, while its connection is up (the
// thread serving it is counted only while it lives).
QHash<QString, QList<double>> runBeside(Server &server, const QString &program, const QStringList &arguments)
{
    const qint64 pid = server.process.processId();
    double before = 0, serverCpu = 0;
    QElapsedTimer window;
    // The callback runs as runChild reads each line, so both samples are taken while the client is
    // still printing, not after it has ended.
    QHash<QString, QList<double>> figures = runChild(program, arguments, [&](const QByteArray &line) {
        if (line == "measuring") {
            before = processCpuMs(pid);
            window.start();
        } else if (line.startsWith("cpu-per-second") && window.isValid()) {
            // Milliseconds of CPU per second of window: from 1500 to 1560 ms over 10 s gives 6.
            // The window is valid only once "measuring" has been seen; without both lines the
            // figure stays 0.
            serverCpu = (processCpuMs(pid) - before) / (window.nsecsElapsed() / 1e9);
        }
    });
    figures.insert(QStringLiteral("server-cpu-per-second"), {serverCpu});
    return figures;
}

} // namespace

IdleFigures measureIdle(const QString &binaries, const QString &nullDriver, const QString &runtimeDir, int windows,
                        int seconds)
{
    IdleFigures figures;
    const QString window = binaries + QStringLiteral("/bench_window");
    const QString floor = binaries + QStringLiteral("/bench_floor");
    const QString time = QString::number(seconds);
    const QString echoSocket = runtimeDir + QStringLiteral("/echo");

    Server simulator, echo;
    // The port given here and the number ending the socket's name must agree, or the wait for the
    // socket runs out.
    if (!simulator.start(binaries + QStringLiteral("/lumicador-simulador"),
                         {QStringLiteral("--porta"), QStringLiteral("378")},
                         runtimeDir + QStringLiteral("/lumicador-lpt-378"))
        || !echo.start(floor, {QStringLiteral("--echo"), echoSocket}, echoSocket)) {
        figures.error = QStringLiteral("a server did not start");
        return figures;
    }

    QHash<QString, QList<double>> all;
    auto keep = [&all](const QString &prefix, const QHash<QString, QList<double>> &run) {
        for (auto it = run.begin(); it != run.end(); ++it) {
            // The value's position ends the key: the second number of pass-us under "standin."
            // goes to "standin.pass-us1". Each run appends, so a list grows by one value per
            // window.
            for (qsizetype i = 0; i < it.value().size(); ++i)
                all[prefix + it.key() + QString::number(i)] << it.value()[i];
        }
    };
    for (int i = 0; i < windows; ++i) {
        // Alternating which of a pair goes first.
        const bool programFirst = i % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            // In window 0 the program's runs come on turn 0 and the floors' on turn 1; in window 1
            // it is the reverse. Drift in the machine's load then does not always fall on the same
            // side.
            if ((turn == 0) == programFirst) {
                keep(QStringLiteral("null."),
                     runChild(window, {QStringLiteral("--idle"), time, QStringLiteral("--driver"), nullDriver}));
                keep(QStringLiteral("standin."), runBeside(simulator, window, {QStringLiteral("--idle"), time}));
            } else {
                keep(QStringLiteral("timer."), runChild(floor, {QStringLiteral("--timer"), time}));
                keep(QStringLiteral("plain."),
                     runBeside(echo, floor, {QStringLiteral("--roundtrips"), echoSocket, time}));
            }
        }
    }
    // A key that no run printed yields an empty list, and so a spread of zeros. The keys below
    // must match the names the children print, plus the position.
    auto spread = [&all](const char *key) { return Spread::of(all.value(QString::fromLatin1(key))); };
    figures.programNull = spread("null.cpu-per-second0");
    figures.timerFloor = spread("timer.cpu-per-second0");
    figures.programStandIn = spread("standin.cpu-per-second0");
    figures.roundTripFloor = spread("plain.cpu-per-second0");
    figures.simulator = spread("standin.server-cpu-per-second0");
    figures.echoServer = spread("plain.server-cpu-per-second0");
    figures.passMedianUs = spread("standin.pass-us0");
    figures.passP90Us = spread("standin.pass-us1");
    figures.passP99Us = spread("standin.pass-us2");
    figures.passesPerSecond = spread("standin.passes-per-second0");
    figures.gapMedianMs = spread("standin.gap-ms0");
    figures.gapP99Ms = spread("standin.gap-ms1");
    figures.gapMaxMs = spread("standin.gap-ms2");
    figures.peakKb = spread("standin.peak-kb0");
    figures.anonKb = spread("standin.anon-kb0");
    return figures;
}
