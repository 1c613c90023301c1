/*
 * Times a speech engine process on its own: each text goes to its standard input as one line, and
 * the clock stops at the first output. CPU time is read from /proc before and after the run, and
 * the difference is shared among the answers. A failure leaves its reason in error and the figures
 * at zero.
 */
#include "bench/voice.h"

#include "voz/speechengine.h"
#include "voz/spokenwords.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <unistd.h>
#include <vector>

namespace {

// Sorts its own copy and picks a value by rank, without interpolating: for four values, 0.5 gives
// 0.5 * 3 = 1.5, cut to index 1, the second smallest.
double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * double(values.size() - 1))];
}

// utime + stime of /proc/PID/stat, in ms; its parent's pid and its name.
struct ProcessCpu
{
    pid_t parent = 0;
    QByteArray name;
    double ms = 0;
};

ProcessCpu processCpu(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    ProcessCpu cpu;
    if (!stat.open(QIODevice::ReadOnly))
        return cpu;
    const QByteArray line = stat.readAll();
    // The name may itself hold spaces or parentheses, so it ends at the last ')' and the fields
    // are split only after it.
    const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
    if (open < 0 || close < 0)
        return cpu;
    cpu.name = line.mid(open + 1, close - open - 1);
    const QList<QByteArray> fields = line.mid(close + 2).split(' '); // from the state, field 3
    cpu.parent = fields.value(1).toInt();
    const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    // With field 3 at index 0, indexes 11 and 12 are fields 14 and 15; at 100 ticks a second, 7
    // ticks are 70 ms.
    cpu.ms = (fields.value(11).toDouble() + fields.value(12).toDouble()) * tick;
    return cpu;
}

} // namespace

QStringList benchAnswers()
{
    Lookup found;
    found.result = Lookup::Result::Found;
    found.description = QStringLiteral("FEIJAO CARIOCA 1KG");
    found.priceCents = 899;
    Lookup offer = found;
    offer.description = QStringLiteral("CAFE PILAO 500G");
    offer.priceCents = 990;
    offer.normalPriceCents = 1290;
    offer.offerUntil = QDate(2026, 12, 31);
    Lookup missing;
    missing.result = Lookup::Result::NotFound;
    return {answerInWords(found), answerInWords(offer), answerInWords(missing)};
}

double childrenCpuMs(pid_t parent, const QByteArray &name)
{
    double ms = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (pid.front().isDigit()) {
            // A process that ended since the listing comes back with parent 0 and no name, so it
            // adds nothing.
            const ProcessCpu cpu = processCpu(pid);
            if (cpu.parent == parent && cpu.name == name)
                ms += cpu.ms;
        }
    }
    return ms;
}

VoiceFloor measureVoiceFloor(const QString &program, const QStringList &texts)
{
    VoiceFloor floor;
    QProcess engine;
    engine.start(program, SpeechEngine::arguments());
    if (!engine.waitForStarted(5000)) {
        floor.error = QStringLiteral("%1 did not start").arg(program);
        return floor;
    }
    const int answers = static_cast<int>(texts.size());
    if (answers == 0) {
        floor.error = QStringLiteral("nothing was said to say again");
        return floor;
    }
    std::vector<double> firstMs;
    // Taken once the engine is running, so CPU time used before this point is left out.
    const double before = childrenCpuMs(getpid(), "espeak-ng");
    for (int i = 0; i < answers; ++i) {
        QElapsedTimer clock;
        clock.start();
        engine.write(texts[i].toUtf8() + '\n');
        if (!engine.waitForReadyRead(5000)) {
            floor.error = QStringLiteral("%1 said nothing").arg(program);
            return floor;
        }
        firstMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        // 50 ms of silence is taken as the end of the answer; output still arriving later would
        // stop the next answer's clock too early.
        while (engine.waitForReadyRead(50)) // the rest of the answer
            engine.readAllStandardOutput();
        engine.readAllStandardOutput();
    }
    floor.cpuMsPerAnswer = (childrenCpuMs(getpid(), "espeak-ng") - before) / answers;
    floor.firstByteP50Ms = percentile(firstMs, 0.5);
    floor.firstByteP99Ms = percentile(firstMs, 0.99);
    // End of input tells the engine that no more lines will come.
    engine.closeWriteChannel();
    engine.waitForFinished(5000);
    return floor;
}
