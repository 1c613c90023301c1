/*
 * Checks how lookups are tallied for the head office and how the tallies last until they are
 * delivered. StoreCounts is tried alone first: lookups enter through add(), merge() joins two
 * sets, and toJson() and fromJson() carry them through text. ReportSender then holds such counts
 * as batches backed by a file, and a second sender on the same path plays the program after a
 * restart. The tests that write files share one temporary folder, so each needs its own file name.
 */
#include "rede/networkreporter.h"
#include "rede/reportsender.h"
#include "rede/storecounts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A store's counts as they wait for the head office: bounded, merged, and
// kept in their file as they were.
class TestStoreCounts : public QObject
{
    Q_OBJECT

private slots:
    void lookupsAreCountedByDayTerminalAndCode();
    void codesPastTheLimitAreCountedTogether();
    void aFileKeepsTheCountsAsTheyWere();
    void batchesWaitWhileTheServerIsOut();
    void anUnreadableFileIsSetAside();
    void reportsAreNotInStep();

private:
    QTemporaryDir work;
    const QDateTime morning{QDate(2026, 12, 14), QTime(9, 30)};
    // A server nobody answers at: a socket folder with nothing in it.
};

void TestStoreCounts::lookupsAreCountedByDayTerminalAndCode()
{
    StoreCounts counts;
    counts.add(1, Lookup::Result::Found, QStringLiteral("42"), morning);
    counts.add(1, Lookup::Result::NotFound, QStringLiteral("99"), morning.addSecs(60));
    counts.add(1, Lookup::Result::InvalidCode, QStringLiteral("2000000000001"), morning.addSecs(90));
    counts.add(2, Lookup::Result::Unavailable, QStringLiteral("42"), morning.addDays(1));
    const StoreCounts::Tally first = counts.terminals.value({morning.date(), 1});
    QCOMPARE(first.found, 1);
    // An invalid code adds to notFound as well: one NotFound and one InvalidCode make 2.
    QCOMPARE(first.notFound, 2);
    QCOMPARE(first.last, morning.addSecs(90));
    QCOMPARE(counts.terminals.value({morning.date().addDays(1), 2}).unavailable, 1);
    // The codes kept are 99 and the invalid one; 42, found on one day and unavailable on the next,
    // adds none.
    QCOMPARE(counts.codes.size(), 2);
    QCOMPARE(counts.heartbeat, morning.addDays(1));

    StoreCounts later;
    later.add(1, Lookup::Result::NotFound, QStringLiteral("99"), morning.addSecs(120));
    counts.merge(later);
    QCOMPARE(counts.codes.value({morning.date(), QStringLiteral("99")}).times, 2);
    QCOMPARE(counts.terminals.value({morning.date(), 1}).notFound, 3);
}

void TestStoreCounts::codesPastTheLimitAreCountedTogether()
{
    StoreCounts counts;
    for (int code = 0; code < StoreCounts::MaxCodes + 50; ++code)
        counts.add(1, Lookup::Result::NotFound, QString::number(1000 + code), morning);
    // Code 1000 was the first one in, so it still counts under its own name with the list full:
    // its times go to 2 and OtherCodes stays at 50.
    counts.add(1, Lookup::Result::NotFound, QStringLiteral("1000"), morning); // one already kept
    QCOMPARE(counts.codes.size(), StoreCounts::MaxCodes + 1);
    QCOMPARE(counts.codes.value({morning.date(), StoreCounts::OtherCodes}).times, 50);
    QCOMPARE(counts.codes.value({morning.date(), QStringLiteral("1000")}).times, 2);
}

void TestStoreCounts::aFileKeepsTheCountsAsTheyWere()
{
    StoreCounts counts;
    counts.add(2, Lookup::Result::NotFound, QStringLiteral("7890"), morning);
    counts.add(1, Lookup::Result::Found, QStringLiteral("42"), morning.addSecs(5));
    const StoreCounts read = StoreCounts::fromJson(counts.toJson());
    QCOMPARE(read.terminals.value({morning.date(), 2}).notFound, 1);
    QCOMPARE(read.terminals.value({morning.date(), 1}).last, morning.addSecs(5));
    QCOMPARE(read.codes.value({morning.date(), QStringLiteral("7890")}).times, 1);
    QCOMPARE(read.heartbeat, morning.addSecs(5));
}

// Never sent to the end, the counts of an outage stay one batch, in the file.
void TestStoreCounts::batchesWaitWhileTheServerIsOut()
{
    const QString file = work.filePath(QStringLiteral("fora.json"));
    StoreCounts counts;
    counts.add(1, Lookup::Result::Found, QStringLiteral("42"), morning);
    {
        // The inner block destroys this sender before the next one opens the same file, as a
        // restart would.
        ReportSender sender(QStringLiteral("12"), file);
        QVERIFY(!sender.send(counts, nullptr).isEmpty());
        // Sending the same counts again must not queue a second batch.
        QVERIFY(!sender.send(counts, nullptr).isEmpty());
        QCOMPARE(sender.waiting(), 1);
        QVERIFY(sender.keep(counts));
    }
    ReportSender restarted(QStringLiteral("12"), file);
    QCOMPARE(restarted.waiting(), 1);
    // Even with no new counts, the batch read from the file is tried, so the failure is told and
    // the file stays.
    QVERIFY(!restarted.send({}, nullptr).isEmpty());
    QVERIFY(QFile::exists(file));
}

void TestStoreCounts::anUnreadableFileIsSetAside()
{
    const QString file = work.filePath(QStringLiteral("cortado.json"));
    QFile cut(file);
    QVERIFY(cut.open(QIODevice::WriteOnly));
    // The text stops inside a date, so it cannot be parsed as JSON.
    cut.write("{\"lotes\": [{\"id\": \"a\", \"contagens\": {\"terminais\": [[\"2026-12-");
    cut.close();
    ReportSender sender(QStringLiteral("12"), file);
    QCOMPARE(sender.waiting(), 0);
    QVERIFY(QFile::exists(file + QStringLiteral(".ilegivel")));
    StoreCounts counts;
    counts.add(1, Lookup::Result::Found, QStringLiteral("42"), morning);
    // The damaged file was moved to another name, so this one is free for new counts, which the
    // next sender reads back.
    QVERIFY(sender.keep(counts));
    QCOMPARE(ReportSender(QStringLiteral("12"), file).waiting(), 1);
}

// A chain's stores started together report a minute apart on average,
// each wait anywhere between 30 and 90 s: not all at the same moment.
void TestStoreCounts::reportsAreNotInStep()
{
    QSet<int> waits;
    for (int i = 0; i < 200; ++i) {
        const int wait = NetworkReporter::nextWaitMs(60000);
        QVERIFY2(wait >= 30000 && wait <= 90000, qPrintable(QString::number(wait)));
        // Whole seconds from 30 to 90 give 61 possible values (30999 ms counts as 30). With 200
        // draws, more than 30 different ones is a loose bound that a fixed or narrow wait fails.
        waits.insert(wait / 1000);
    }
    QVERIFY2(waits.size() > 30, qPrintable(QString::number(waits.size())));
}

QTEST_MAIN(TestStoreCounts)
#include "tst_storecounts.moc"
