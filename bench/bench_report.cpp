// The performance report: each figure measured in this run beside its floor.
//   - idle service, in windows alternating with its floors (see idle.h): CPU of
//     the program with a null driver and with the stand-in driver, and of the
//     simulator; the pass in service, passes a second and the gaps between them;
//     peak and private memory;
//   - the program's own share of a pass (against a driver that costs nothing)
//     and the driver calls a pass and a refresh make;
//   - time from launch to the window shown, against a bare Qt window program;
//   - the simulator's window under a client's flood, against it idle;
//   - the catalogue on a million products: import against sqlite3's .import,
//     lookup latency, passes while queries finish, memory with it open;
//   - the terminals' voice, both speaking: answer to first sample and the
//     engines' CPU, against eSpeak NG alone, and passes while they speak.
// Everything runs on the offscreen platform, with a runtime folder of its own.

#include "bench/catalog.h"
#include "bench/flood.h"
#include "bench/idle.h"
#include "bench/polling.h"
#include "bench/voice.h"
#include "voz/engineplace.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <time.h>

namespace {

// Medians here are taken at index size / 2, so an odd count has one true middle run: 11 launches
// sorted give index 5, with five on either side.
constexpr int idleWindows = 5;
constexpr int idleSeconds = 4;
constexpr int launches = 11;

// Nanoseconds on the system-wide real-time clock. The child's "shown" stamp is subtracted from a
// value taken here, so both processes must read this same clock in this same unit. A clock that
// starts with each process, such as a QElapsedTimer, could not be compared across them.
qint64 wallClockNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Looks beside the running executable, so the report does not depend on the current directory.
// Call it only once the QApplication exists, since applicationDirPath() needs it.
QString binary(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

// Runs the window program once and collects what it tells, keyed by its words.
struct WindowRun
{
    // Milliseconds from just before the child is started to the time it gives on its "shown" line.
    // Stays 0 if that line never comes.
    double launchToShownMs = 0;
    QHash<QString, double> figures;
};

// Blocks until the child ends, then reads its whole standard output. The child speaks in lines of
// one word, one space and one number: "shown" carries a time stamp, and any other word becomes a
// key of figures. The arguments choose what the child does, and main looks the figures up by the
// same words, so a word renamed in one place must be renamed in the other.
WindowRun runWindow(const QStringList &arguments)
{
    QProcess child;
    // Read before start(), so the cost of creating the process is part of the launch time.
    const qint64 launched = wallClockNs();
    child.start(binary(QStringLiteral("bench_window")), arguments);
    // The limit must stay above the longest run asked for, now the 20 s of voice plus the child's
    // start and end.
    child.waitForFinished(60000);
    WindowRun run;
    // Splitting on the newline leaves an empty piece after the last line. It has one word, not
    // two, and the size test below drops it, as it does any other line that is not a pair.
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() != 2)
            continue;
        // The stamp is parsed as a whole number, because nanoseconds since the epoch are too large
        // for a double to hold exactly. A stamp 85,000,000 ns after launched gives 85.0 ms.
        if (words[0] == "shown")
            run.launchToShownMs = (words[1].toLongLong() - launched) / 1e6;
        else
            run.figures.insert(QString::fromLatin1(words[0]), words[1].toDouble());
    }
    return run;
}

// Takes its list by value because it sorts it, so the caller's list keeps its order. An even count
// gives the upper of the two middle values (1, 2, 3, 4 gives 3), and an empty list gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// The word for a row's last column. Callers pass the target as a comparison, and a ratio over a
// zero floor is infinite or NaN, so a test such as ratio <= 1.2 is then false and the row says
// "missed".
const char *verdict(bool met)
{
    return met ? "met" : "missed";
}

} // namespace

// Measures everything first and prints the table afterwards, so a benchmark that reports an error
// ends the run with 1 and a line on stderr, with no half-written table on stdout. The order of the
// steps matters: the catalogue built early is used by the PostgreSQL, query and voice runs, and
// the voice run writes the text its floor speaks.
int main(int argc, char *argv[])
{
    // Declared before the application, so it is destroyed after it and the folder outlasts all
    // that runs in main. Both variables set below must be in place before QApplication is
    // constructed, which is when Qt picks its platform, and the child processes inherit them.
    QTemporaryDir runtimeDir;
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the polling benchmark opens windows

    const PollingFigures polling = measurePolling();

    const FloodFigures floods = measureFloods(0x37B);
    // The catalogue's path is handed on to later runs, so this must succeed before them, and the
    // folder it is given must last until they end.
    const CatalogFigures catalogue = measureCatalog(runtimeDir.path(), QStringLiteral(CATALOG_TOOL));
    if (!catalogue.error.isEmpty()) {
        std::fprintf(stderr, "the catalogue benchmark failed: %s\n", qPrintable(catalogue.error));
        return 1;
    }
    // Takes the catalogue's figures as input, so it can only follow a catalogue benchmark that
    // ended without error.
    const PostgresFigures postgres = measurePostgres(catalogue, QStringLiteral(CATALOG_TOOL),
                                                     QStringLiteral(PG_CLUSTER));
    if (!postgres.error.isEmpty()) {
        std::fprintf(stderr, "the PostgreSQL benchmark failed: %s\n", qPrintable(postgres.error));
        return 1;
    }
    constexpr int querySeconds = 10;
    // The baseline for three later rows: passes a second with a catalogue, peak memory with a
    // catalogue, and passes while speaking. It runs for the same time as the catalogue run after
    // it, so the catalogue is the only difference between the two.
    const WindowRun idleQueries = runWindow({QStringLiteral("--queries"), QString::number(querySeconds)});
    const WindowRun catalogQueries = runWindow({QStringLiteral("--queries"), QString::number(querySeconds),
                                                QStringLiteral("--catalogo"), catalogue.catalogPath});
    constexpr int voiceSeconds = 20;
    // Must outlive both the child that writes into it and the reading of said.txt below.
    const QTemporaryDir soundFolder;
    const WindowRun speaking = runWindow({QStringLiteral("--voice"), QString::number(voiceSeconds),
                                          QStringLiteral("--catalogo"), catalogue.catalogPath,
                                          QStringLiteral("--sound"), soundFolder.path()});
    // The child leaves here the lines it spoke, one to a line. The floor is then measured on the
    // same text, as the engines' time and CPU depend on what they are given to say. Empty parts
    // are skipped, so the newline at the end does not become an answer of its own.
    QFile said(soundFolder.filePath(QStringLiteral("said.txt")));
    said.open(QIODevice::ReadOnly);
    const VoiceFloor voiceFloor = measureVoiceFloor(speechProgram(),
                                                    QString::fromUtf8(said.readAll()).split(u'\n', Qt::SkipEmptyParts));
    if (!voiceFloor.error.isEmpty()) {
        std::fprintf(stderr, "the voice's floor failed: %s\n", qPrintable(voiceFloor.error));
        return 1;
    }

    // Runs after the other benchmarks of this process have returned. It gives the polling pass as
    // it is in service, which the figures from measurePolling are set against below.
    const IdleFigures idle = measureIdle(QCoreApplication::applicationDirPath(), QStringLiteral(NULL_DRIVER),
                                         runtimeDir.path(), idleWindows, idleSeconds);
    if (!idle.error.isEmpty()) {
        std::fprintf(stderr, "the idle benchmark failed: %s\n", qPrintable(idle.error));
        return 1;
    }

    // One sample per launch in each list. The three kinds of window take turns inside the loop, so
    // a slow spell of the machine falls on all of them and not on one side of a ratio.
    QList<double> programShown, bareShown, barePeak, bareAnon, textShown;
    for (int i = 0; i < launches; ++i) {
        // With no arguments the child opens the program's own window. Only its launch time is
        // kept, because the program's memory figures come from the idle windows.
        programShown << runWindow({}).launchToShownMs;
        const WindowRun bare = runWindow({QStringLiteral("--bare")});
        bareShown << bare.launchToShownMs;
        barePeak << bare.figures.value(QStringLiteral("peak-kb"));
        bareAnon << bare.figures.value(QStringLiteral("anon-kb"));
        textShown << runWindow({QStringLiteral("--bare-text")}).launchToShownMs;
    }

    // The whole pass comes from the idle service and the program's share from the polling
    // benchmark, whose driver costs nothing. An own share of 5 us in a pass of 100 us gives 5 %.
    const double passUs = idle.passMedianUs.median;
    const double ownUs = polling.ownShare.medianUs;
    const double share = 100.0 * ownUs / passUs;
    // The sources count in kB, hence the 1024. The idle figures arrive with their medians already
    // taken, while the bare window's are taken here from its launches.
    const double programPeakMb = idle.peakKb.median / 1024.0;
    const double barePeakMb = median(barePeak) / 1024.0;
    const double programAnonMb = idle.anonKb.median / 1024.0;
    const double bareAnonMb = median(bareAnon) / 1024.0;
    const double programStart = median(programShown);
    const double bareStart = median(bareShown);
    const double textStart = median(textShown);

    std::printf("Idle figures: median of %d windows of %d s (lowest to highest), each window a fresh process, "
                "the program's windows alternating with its floor's.\n\n",
                idleWindows, idleSeconds);
    std::printf("| measure | Lumicador | floor | target | |\n|---|---|---|---|---|\n");
    // Judges the ratio of the two medians. The lowest and highest are printed to show the spread
    // and do not touch the verdict. 2.2 ms against a floor of 2.0 ms is 1.10 x and met.
    auto cpuRow = [](const char *what, const Spread &ours, const char *floorName, const Spread &floor) {
        const double ratio = ours.median / floor.median;
        std::printf("| CPU per second idle, %s | %.2f ms (%.2f to %.2f) | %s: %.2f ms (%.2f to %.2f) | "
                    "within 1.2 x (%.2f x) | %s |\n",
                    what, ours.median, ours.low, ours.high, floorName, floor.median, floor.low, floor.high, ratio,
                    verdict(ratio <= 1.2));
    };
    cpuRow("program, driver that does nothing", idle.programNull, "window restarting a 10 ms timer", idle.timerFloor);
    cpuRow("program, stand-in driver", idle.programStandIn, "two plain round trips every 10 ms", idle.roundTripFloor);
    cpuRow("simulator answering it", idle.simulator, "plain echo server", idle.echoServer);
    std::printf("| polling pass in service, simulator in its own process (median, 90th, 99th pct.) | "
                "%.1f us, %.1f us, %.1f us | program's own share: %.2f us (%.1f %%) | own share under 10 %% | %s |\n",
                idle.passMedianUs.median, idle.passP90Us.median, idle.passP99Us.median, ownUs, share,
                verdict(share < 10));
    // A 10 ms interval allows at most 100 passes a second, so 97 leaves three for timer delay and
    // the pass itself. The median window is judged, not the lowest.
    std::printf("| passes a second, idle | %.1f (%.1f to %.1f) | at most 100 | at least 97 | %s |\n",
                idle.passesPerSecond.median, idle.passesPerSecond.low, idle.passesPerSecond.high,
                verdict(idle.passesPerSecond.median >= 97));
    // For information only: the last two columns are empty and no target is checked.
    std::printf(
        "| gaps between pass starts (median, 99th pct., max) | %.2f ms, %.2f ms, %.2f ms | interval: 10 ms | | |\n",
        idle.gapMedianMs.median, idle.gapP99Ms.median, idle.gapMaxMs.median);
    // Tested for equality, so a pass that makes fewer calls than expected is a miss too, not a
    // gain.
    std::printf("| driver calls per pass (no key) / per refresh | %d / %d | least possible: 2 / 4 | 2 / 4 | %s |\n",
                polling.callsPerPass, polling.callsPerRefresh,
                verdict(polling.callsPerPass == 2 && polling.callsPerRefresh == 4));
    // The verdict rests on total peak memory alone. The private ratio is printed beside it for the
    // reader.
    std::printf("| peak memory in service, total (private) | %.1f MB (%.1f MB) | bare Qt window: %.1f MB (%.1f MB) | "
                "within 1.2 x (%.2f x, private %.2f x) | %s |\n",
                programPeakMb, programAnonMb, barePeakMb, bareAnonMb, programPeakMb / barePeakMb,
                programAnonMb / bareAnonMb, verdict(programPeakMb <= 1.2 * barePeakMb));
    std::printf("| launch to window shown (median of %d) | %.1f ms | bare Qt window: %.1f ms | "
                "within 1.2 x (%.2f x) | %s |\n",
                launches, programStart, bareStart, programStart / bareStart, verdict(programStart <= 1.2 * bareStart));
    // A second floor for the same start time. A label gives the window text to draw, a cost the
    // bare window above does not have.
    std::printf("| launch to window shown, against a bare window with one label | %.1f ms | "
                "bare window with one label: %.1f ms | within 1.2 x (%.2f x) | %s |\n",
                programStart, textStart, programStart / textStart, verdict(programStart <= 1.2 * textStart));
    // The limits are fixed, 100 ms and 100 MB, and both must hold. The idle simulator's figures
    // are shown for comparison and do not enter the verdict.
    auto floodRow = [&floods](const char *what, const FloodCost &cost) {
        const bool met = cost.peakMb < 100 && cost.worstPingMs < 100;
        std::printf("| simulator under %s: worst ping, peak memory | %.1f ms, %.1f MB | idle: %.1f ms, %.1f MB | "
                    "under 100 ms, under 100 MB | %s |\n",
                    what, cost.worstPingMs, cost.peakMb, floods.idle.worstPingMs, floods.idle.peakMb, verdict(met));
    };
    // Flat: the largest import's peak within a tenth of the smallest's.
    const bool flat = !catalogue.imports.empty()
                      && catalogue.imports.back().import.peakMb <= 1.1 * catalogue.imports.front().import.peakMb;
    // The memory test flat is worked out once over all sizes, so if it fails every import row says
    // "missed". It compares the last entry with the first and so relies on the sizes running from
    // smallest to largest: with 40 MB at the first, the last may reach 44 MB.
    for (const ImportSize &size : catalogue.imports) {
        const double ratio = size.import.cpuSeconds / size.floor.cpuSeconds;
        const double memoryRatio = size.import.peakMb / size.floor.peakMb;
        // 3 s of CPU over 1,000,000 products is 3 us a row.
        const double perRowUs = size.import.cpuSeconds * 1e6 / static_cast<double>(size.products);
        std::printf("| import of %lld products (CSV to SQLite; EAN-13 codes in no order, 30 to 50 accented "
                    "characters, thousands dots, 1 %% inch marks, 2 %% scale items): CPU, per row, peak memory | "
                    "%.2f s (%.2f s elapsed), %.2f us, %.1f MB | the same work in C on the bytes (split, checks, "
                    "centavos, one prepared insert, the index): %.2f s, %.2f us, %.1f MB | "
                    "CPU within 1.2 x (%.2f x), memory flat and within 2 x (%.2f x) | %s |\n",
                    static_cast<long long>(size.products), size.import.cpuSeconds, size.import.seconds, perRowUs,
                    size.import.peakMb, size.floor.cpuSeconds,
                    size.floor.cpuSeconds * 1e6 / static_cast<double>(size.products), size.floor.peakMb, ratio,
                    memoryRatio, verdict(ratio <= 1.2 && memoryRatio <= 2 && flat));
    }
    if (catalogue.imports.size() > 1) { // the million is the second
        // Relies on the order of the sizes, so a size added before the million would change what
        // this row describes. Taking away the one-product peak leaves what grows with the
        // catalogue: 60 MB less 45 MB is 15 MB.
        const ImportSize &one = catalogue.oneProduct, &million = catalogue.imports[1];
        std::printf("| peak memory of an import of one product (what the program is before any import), and the rest "
                    "of the million's | %.1f MB, then %.1f MB | the C floor: %.1f MB, then %.1f MB | | |\n",
                    one.import.peakMb, million.import.peakMb - one.import.peakMb, one.floor.peakMb,
                    million.floor.peakMb - one.floor.peakMb);
    }
    // Here the yardstick is the program's own import of the plain export, not the C floor, so the
    // ratio shows only what the odd shape costs.
    for (const ShapedImport &shaped : catalogue.shapes) {
        const double cpuRatio = shaped.import.cpuSeconds / shaped.plain.cpuSeconds;
        const double memoryRatio = shaped.import.peakMb / shaped.plain.peakMb;
        // Every shape other than InchMark is labelled as CR line ends, so a new shape needs a
        // label of its own here.
        std::printf("| import of a million products %s: CPU, peak memory | %.2f s, %.1f MB | the plain export: "
                    "%.2f s, %.1f MB | within 1.2 x (%.2f x, %.2f x) | %s |\n",
                    shaped.shape == ExportShape::InchMark ? "with one inch mark more (TV LED 42\")"
                                                          : "with CR line ends",
                    shaped.import.cpuSeconds, shaped.import.peakMb, shaped.plain.cpuSeconds, shaped.plain.peakMb,
                    cpuRatio, memoryRatio, verdict(cpuRatio <= 1.2 && memoryRatio <= 1.2));
    }
    // Times are in microseconds, so the 1000 in the verdict is the 1 ms target. All three tests
    // must hold: a lookup at 1.1 x its floor is still a miss if its 99th percentile reaches 1 ms.
    const auto lookupRow = [](const char *what, double p50, double p99, const char *floorName, double floorP50,
                              double floorP99) {
        const double ratio = p50 / floorP50, p99Ratio = p99 / floorP99;
        std::printf("| lookup in that catalogue%s (median, 99th pct.) | %.1f us, %.1f us | %s: %.1f us, %.1f us | "
                    "p50 and p99 within 1.2 x (%.2f x, %.2f x), p99 under 1 ms | %s |\n",
                    what, p50, p99, floorName, floorP50, floorP99, ratio, p99Ratio,
                    verdict(ratio <= 1.2 && p99Ratio <= 1.2 && p99 < 1000));
    };
    lookupRow("", catalogue.lookupP50Us, catalogue.lookupP99Us, "a prepared sqlite3 lookup", catalogue.rawLookupP50Us,
              catalogue.rawLookupP99Us);
    // Codes that are absent have a floor of their own, since a search that finds nothing does
    // different work from one that returns a row.
    lookupRow(" of codes it has not", catalogue.absentP50Us, catalogue.absentP99Us, "the same prepared sqlite3 lookup",
              catalogue.rawAbsentP50Us, catalogue.rawAbsentP99Us);
    // The floor also makes two lookups, the label and then its item, so the ratio compares like
    // with like.
    lookupRow(" of scale labels (2CCCCCCVVVVVD) of its scale items", catalogue.labelP50Us, catalogue.labelP99Us,
              "the same lookup of the label, then of its item", catalogue.rawLabelP50Us, catalogue.rawLabelP99Us);
    // Printed but not judged: this row's target is elapsed time under 20 s.
    const double compareRatio = catalogue.comparison.cpuSeconds / catalogue.comparisonFloor.cpuSeconds;
    std::printf("| till export of a million codes against the catalogue (comparar): CPU, elapsed, peak memory | "
                "%.2f s, %.2f s, %.1f MB | one scan into a hash, the export joined: %.2f s, %.2f s, %.1f MB | "
                "under 20 s (CPU %.2f x the floor's) | %s |\n",
                catalogue.comparison.cpuSeconds, catalogue.comparison.seconds, catalogue.comparison.peakMb,
                catalogue.comparisonFloor.cpuSeconds, catalogue.comparisonFloor.seconds,
                catalogue.comparisonFloor.peakMb, compareRatio, verdict(catalogue.comparison.seconds < 20));
    // Both elapsed time and CPU must be within the limit. The CPU counts the server as well as the
    // program, so work moved from one to the other does not look like a saving.
    for (const PostgresImport &imported : postgres.imports) {
        const double elapsedRatio = imported.import.seconds / imported.floor.seconds;
        const double cpuRatio = imported.import.cpuSeconds / imported.floor.cpuSeconds;
        std::printf("| import of %lld products into PostgreSQL (COPY): elapsed, CPU of the program and the server | "
                    "%.2f s, %.2f s | psql \\copy and CREATE UNIQUE INDEX: %.2f s, %.2f s | "
                    "within 1.2 x (%.2f x, %.2f x) | %s |\n",
                    static_cast<long long>(imported.products), imported.import.seconds, imported.import.cpuSeconds,
                    imported.floor.seconds, imported.floor.cpuSeconds, elapsedRatio, cpuRatio,
                    verdict(elapsedRatio <= 1.2 && cpuRatio <= 1.2));
    }
    // The counterpart of lookupRow for PostgreSQL, with one floor name for all its rows and a
    // limit of 2 ms, written as 2000 us.
    const auto pgLookupRow = [](const char *what, double p50, double p99, double floorP50, double floorP99) {
        const double ratio = p50 / floorP50, p99Ratio = p99 / floorP99;
        std::printf("| lookup on PostgreSQL, Unix socket%s (median, 99th pct.) | %.1f us, %.1f us | the same query "
                    "through libpq, prepared: %.1f us, %.1f us | p50 and p99 within 1.2 x (%.2f x, %.2f x), p99 "
                    "under 2 ms | %s |\n",
                    what, p50, p99, floorP50, floorP99, ratio, p99Ratio,
                    verdict(ratio <= 1.2 && p99Ratio <= 1.2 && p99 < 2000));
    };
    pgLookupRow("", postgres.socketP50Us, postgres.socketP99Us, postgres.rawP50Us, postgres.rawP99Us);
    pgLookupRow(", codes it has not", postgres.absentP50Us, postgres.absentP99Us, postgres.rawAbsentP50Us,
                postgres.rawAbsentP99Us);
    // Only the pooled side is judged: 99th percentile under 100,000 us, which is 100 ms, and no
    // lookup unanswered. Connections and failures belong to the whole run, so the steady and burst
    // rows repeat the same counts.
    const auto storesRow = [&postgres](const char *what, double p50, double p99, double directP50, double directP99) {
        std::printf(
            "| %d stores through PgBouncer (transaction mode), %s (median, 99th pct.) | %.1f us, %.1f us, "
            "%d server connections, %d unanswered | straight to the server: %.1f us, %.1f us, %d server connections | "
            "p99 under 100 ms, none unanswered (straight: %d unanswered) | %s |\n",
            postgres.stores, what, p50, p99, postgres.pooled.serverConnections, postgres.pooled.failures, directP50,
            directP99, postgres.direct.serverConnections, postgres.direct.failures,
            verdict(p99 < 100000 && postgres.pooled.failures == 0));
    };
    storesRow("a lookup each every 2 s", postgres.pooled.steadyP50Us, postgres.pooled.steadyP99Us,
              postgres.direct.steadyP50Us, postgres.direct.steadyP99Us);
    storesRow("all at once, 10 lookups each", postgres.pooled.burstP50Us, postgres.pooled.burstP99Us,
              postgres.direct.burstP50Us, postgres.direct.burstP99Us);
    const StoresFigures &many = postgres.manyPooled;
    const StoresFigures &manyFloor = postgres.manyFloor;
    // Judged on three things: nothing unanswered, and the 99th percentile within twice the floor's
    // in both the steady and the burst part. The login times and the late logins are printed
    // without a target.
    std::printf("| %d stores through PgBouncer (transaction mode), all logging in at once, then a lookup each every "
                "2 s, then 10 at once (median, 99th pct.) | all in after %.1f s (%d past the first 2.5 s); %.1f us, "
                "%.1f us, then %.1f us, %.1f us; %d server connections, %d unanswered | libpq's own client, connecting "
                "within libpq's 10 s: all in after %.1f s; %.1f us, %.1f us, then %.1f us, %.1f us; %d unanswered | "
                "none unanswered, p99 within 2 x (%.2f x, then %.2f x) | %s |\n",
                postgres.manyStores, many.allInMs / 1000, many.lateLogins, many.steadyP50Us, many.steadyP99Us,
                many.burstP50Us, many.burstP99Us, many.serverConnections, many.failures, manyFloor.allInMs / 1000,
                manyFloor.steadyP50Us, manyFloor.steadyP99Us, manyFloor.burstP50Us, manyFloor.burstP99Us,
                manyFloor.failures, many.steadyP99Us / manyFloor.steadyP99Us, many.burstP99Us / manyFloor.burstP99Us,
                verdict(many.failures == 0 && many.steadyP99Us <= 2 * manyFloor.steadyP99Us
                        && many.burstP99Us <= 2 * manyFloor.burstP99Us));
    // Uses the same pooled run as the row above. Every store must have come back, and the last of
    // them within 30,000 ms of the server's start.
    std::printf("| the same %d stores after the server was stopped for 10 s and started again, a lookup each every "
                "2 s | the last store answered %.1f s after the start, %d not within a minute | | all answered "
                "within 30 s | %s |\n",
                postgres.manyStores, many.lastBackMs / 1000, many.neverBack,
                verdict(many.neverBack == 0 && many.lastBackMs <= 30000));
    // The two runs differ only in the reports, so the ratio of their 99th percentiles is what
    // reporting costs the lookups. Failures count against the reporting run alone.
    const StoresFigures &quiet = postgres.quietStores, &reporting = postgres.reportingStores;
    const double reportingRatio = reporting.steadyP99Us / quiet.steadyP99Us;
    std::printf("| %d stores through PgBouncer, a lookup each every 2 s for 20 s, each store reporting to the head "
                "office every 15 s (four times the program's rate; median, 99th pct.) | %.1f us, %.1f us, %d "
                "unanswered | without reports: %.1f us, %.1f us, %d unanswered | p99 within 1.2 x (%.2f x) | %s |\n",
                postgres.stores, reporting.steadyP50Us, reporting.steadyP99Us, reporting.failures, quiet.steadyP50Us,
                quiet.steadyP99Us, quiet.failures, reportingRatio,
                verdict(reportingRatio <= 1.2 && reporting.failures == 0));
    // Compares elapsed time, not CPU, with a single plain read of the same table.
    const double reportRatio = postgres.chainReport.seconds / postgres.chainReportFloor.seconds;
    std::printf(
        "| the head office's report (relatorio --rede) of 30 days of 50 stores, one batch a minute, %lld rows | %.2f s | psql "
        "reading the table once (count, sum): %.2f s | within 2 x (%.2f x) | %s |\n",
        static_cast<long long>(postgres.reportRows), postgres.chainReport.seconds, postgres.chainReportFloor.seconds,
        reportRatio, verdict(reportRatio <= 2));
    // SQLite is shown for scale and not as a floor, so no ratio is formed and only the 2 ms limit
    // counts.
    std::printf(
        "| lookup on PostgreSQL, TCP on the loopback (median, 99th pct.) | %.1f us, %.1f us | SQLite: %.1f us, %.1f us | "
        "p99 under 2 ms | %s |\n",
        postgres.tcpP50Us, postgres.tcpP99Us, catalogue.lookupP50Us, catalogue.lookupP99Us,
        verdict(postgres.tcpP99Us < 2000));
    // The ratios are against the same joined query through libpq. The median of the chain's query
    // alone is printed too, so the cost of the join can be read off.
    const double storeRatio = postgres.storeP50Us / postgres.rawStoreP50Us;
    const double storeP99Ratio = postgres.storeP99Us / postgres.rawStoreP99Us;
    std::printf(
        "| lookup with a store's own prices, one statement joining them (20 stores, one price in ten their own; "
        "median, 99th pct.) | %.1f us, %.1f us | the same query through libpq, prepared: %.1f us, %.1f us (the chain's "
        "alone: %.1f us) | p50 and p99 within 1.2 x (%.2f x, %.2f x), p99 under 2 ms | %s |\n",
        postgres.storeP50Us, postgres.storeP99Us, postgres.rawStoreP50Us, postgres.rawStoreP99Us, postgres.rawP50Us,
        storeRatio, storeP99Ratio, verdict(storeRatio <= 1.2 && storeP99Ratio <= 1.2 && postgres.storeP99Us < 2000));
    // A figure the child did not print reads as 0, which misses this target. The limit is 95,
    // looser than the 97 asked of the idle and speaking runs.
    const double queryPasses = catalogQueries.figures.value(QStringLiteral("passes-per-second"));
    std::printf("| passes a second, a query finishing every 100 ms | %.1f | same, without a catalogue: %.1f | "
                "at least 95 | %s |\n",
                queryPasses, idleQueries.figures.value(QStringLiteral("passes-per-second")),
                verdict(queryPasses >= 95));
    // Taken from the same two runs as the row above, so both sides served queries for the same
    // time.
    const double withCatalogMb = catalogQueries.figures.value(QStringLiteral("peak-kb")) / 1024.0;
    const double withoutCatalogMb = idleQueries.figures.value(QStringLiteral("peak-kb")) / 1024.0;
    std::printf("| peak memory, serving queries from that catalogue | %.1f MB | without a catalogue: %.1f MB | "
                "within 1.1 x (%.2f x) | %s |\n",
                withCatalogMb, withoutCatalogMb, withCatalogMb / withoutCatalogMb,
                verdict(withCatalogMb <= 1.1 * withoutCatalogMb));
    // The two columns do not time the same thing: the program's ends at a sample played, the
    // engine's at its first byte. No ratio is formed, and only the 300 ms limit on the 99th
    // percentile is judged.
    std::printf("| voice, both terminals speaking: answer to its first sample played (median, 99th pct.) | %.1f ms, "
                "%.1f ms | eSpeak NG alone, a line to its first byte: %.1f ms, %.1f ms | p99 under 300 ms | %s |\n",
                speaking.figures.value(QStringLiteral("voice-first-ms")),
                speaking.figures.value(QStringLiteral("voice-first-ms-p99")), voiceFloor.firstByteP50Ms,
                voiceFloor.firstByteP99Ms, verdict(speaking.figures.value(QStringLiteral("voice-first-ms-p99")) < 300));
    // Both sides are per answer, so the two runs need not last equally long. 33 ms against 30 ms
    // is 1.10 x and met.
    const double voiceCpuRatio = speaking.figures.value(QStringLiteral("voice-cpu-ms")) / voiceFloor.cpuMsPerAnswer;
    std::printf("| voice: the engines' CPU per answer | %.1f ms | eSpeak NG alone, the same answers: %.1f ms | "
                "within 1.2 x (%.2f x) | %s |\n",
                speaking.figures.value(QStringLiteral("voice-cpu-ms")), voiceFloor.cpuMsPerAnswer, voiceCpuRatio,
                verdict(voiceCpuRatio <= 1.2));
    // Held to the same 97 as the idle service. The figure beside it comes from the query run
    // without a catalogue, which does not speak.
    const double speakingPasses = speaking.figures.value(QStringLiteral("passes-per-second"));
    std::printf(
        "| passes a second, both terminals speaking | %.1f | a query every 100 ms, no catalogue nor voice: %.1f | "
        "at least 97 | %s |\n",
        speakingPasses, idleQueries.figures.value(QStringLiteral("passes-per-second")), verdict(speakingPasses >= 97));
    floodRow("200,000 display frames", floods.display);
    // Whether the simulator cut the client off appears in the row's name, while the verdict still
    // judges ping and memory as in the row above.
    floodRow(floods.cutOff ? "key polls never read (cut off)" : "key polls never read (NOT cut off)",
             floods.unreadPolls);
    // Reached even when rows say "missed". The exit status tells only that the measurements were
    // made, so a caller that wants the verdicts must read the table.
    return 0;
}
