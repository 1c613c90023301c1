#include "catalogo/copia/pricelookups.h"
#include "catalogo/testcluster.h"
#include "rede/chainreport.h"
#include "rede/networkreporter.h"
#include "rede/reportsender.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

// What stores report to the head office, on the tests' throwaway cluster
// (testcluster.h), straight or through its PgBouncer: the reader "leitor"
// logs in as a store does, reading only unless it says otherwise, and may
// only add rows to the report's table.
class TestRelatorioRede : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void countsArriveOnceThroughAnOutage();
    void aBatchSentAgainIsKeptOnce();
    void aPendingFileThatCannotBeReadIsSetAside_data();
    void aPendingFileThatCannotBeReadIsSetAside();
    void theStoresLoginCannotReadTheReports();
    void aStoresLoginSendsOnlyWhatAStoreSends_data();
    void aStoresLoginSendsOnlyWhatAStoreSends();
    void theReportReadsLargeSumsAndWritesSafeCsv();
    void theReporterSendsWhatTheTerminalsLookedUp();
    void headOfficeReportOfKnownCounts();
    void aDatabaseWithoutTheReportSaysWhatToRun();
    void theDailySumsFollowTheTable();
    void aDatabaseMadeBeforeTheDailySumsGetsThem();

private:
    // The sums the server holds for the store, by kind.
    QMap<QString, qint64> arrived(const QString &store);
    CatalogRows admin(const QString &sql);
    // The store's login, as its catalogue keeps it open: opened when it is not.
    PgConnection *leitor();
    void runReportScript();
    // The daily sums that differ from the table's rows summed: none when they agree.
    int sumsUnlikeTheTable();
    static StoreCounts lookups(const QDateTime &at, int found, int notFound, int unavailable);

    TestCluster pg;
    QTemporaryDir work;
    QString pending;
    std::unique_ptr<PgConnection> m_leitor;
};

void TestRelatorioRede::initTestCase()
{
    pg = TestCluster::running();
    QVERIFY2(!pg.socketFolder.isEmpty(), "the test cluster is not running (the postgres fixture starts it)");
    admin(QStringLiteral("DROP TABLE IF EXISTS relatorio_lojas, relatorio_lojas_dias, lojas_logins"));
    admin(QStringLiteral("DROP FUNCTION IF EXISTS relatorio_enviar(TEXT, TEXT, JSONB)"));
    runReportScript();
    // As the chain's recipe sets the stores' login up, this one listed for three stores.
    admin(QStringLiteral("REVOKE ALL ON relatorio_lojas, relatorio_lojas_dias, lojas_logins FROM leitor"));
    admin(QStringLiteral("GRANT EXECUTE ON FUNCTION relatorio_enviar(TEXT, TEXT, JSONB) TO leitor"));
    admin(QStringLiteral("INSERT INTO lojas_logins VALUES ('leitor', '12'), ('leitor', '7'), ('leitor', '3')"));
    admin(QStringLiteral("ALTER ROLE leitor SET default_transaction_read_only = on"));
}

void TestRelatorioRede::init()
{
    admin(QStringLiteral("TRUNCATE relatorio_lojas"));
    // Named after the test function, so that no test picks up batches another one left waiting.
    pending = work.filePath(QStringLiteral("%1.json").arg(QTest::currentTestFunction()));
}

CatalogRows TestRelatorioRede::admin(const QString &sql)
{
    PgConnection db(pg.params("postgres"));
    CatalogRows rows;
    // A failure is a warning here and does not end the test; it shows later, when the caller
    // compares the rows.
    if (!db.open(5000) || !db.run(sql, {}, rows, 10000))
        qWarning("%s: %s", qPrintable(sql), qPrintable(db.error()));
    return rows;
}

PgConnection *TestRelatorioRede::leitor()
{
    if (!m_leitor)
        m_leitor = std::make_unique<PgConnection>(pg.params("leitor"));
    if (!m_leitor->isOpen())
        m_leitor->open(5000);
    return m_leitor.get();
}

void TestRelatorioRede::runReportScript()
{
    QProcess psql;
    psql.setProcessChannelMode(QProcess::ForwardedChannels);
    psql.start(QStringLiteral("psql"), {QStringLiteral("host=%1 dbname=lumicador user=postgres").arg(pg.socketFolder),
                                        QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                        QStringLiteral("-f"), QStringLiteral(REPORT_TABLE_SQL)});
    QVERIFY(psql.waitForFinished(30000));
    QCOMPARE(psql.exitCode(), 0);
}

int TestRelatorioRede::sumsUnlikeTheTable()
{
    const QString summed = QStringLiteral("SELECT loja, dia, tipo, terminal, codigo, sum(quantidade), max(momento) "
                                          "FROM relatorio_lojas GROUP BY loja, dia, tipo, terminal, codigo");
    const QString kept =
        QStringLiteral("SELECT loja, dia, tipo, terminal, codigo, quantidade, momento FROM relatorio_lojas_dias");
    return admin(QStringLiteral("SELECT count(*) FROM ((%1 EXCEPT %2) UNION ALL (%2 EXCEPT %1)) unlike")
                     .arg(summed, kept))
        .value(0)
        .value(0, -1)
        .toInt();
}

// A kind without rows is missing from the map, so value() gives 0 for it. The kinds overlap and
// must not be added together: a lookup that finds nothing counts under "nao_cadastrados" and again
// under "codigo". The store goes into the SQL text unescaped, so pass plain literals.
QMap<QString, qint64> TestRelatorioRede::arrived(const QString &store)
{
    QMap<QString, qint64> sums;
    for (const QVariantList &row : admin(QStringLiteral("SELECT tipo, sum(quantidade)::bigint FROM relatorio_lojas "
                                                        "WHERE loja = '%1' GROUP BY tipo").arg(store)))
        sums.insert(row.value(0).toString(), row.value(1).toLongLong());
    return sums;
}

StoreCounts TestRelatorioRede::lookups(const QDateTime &at, int found, int notFound, int unavailable)
{
    StoreCounts counts;
    for (int i = 0; i < found; ++i)
        counts.add(0, Lookup::Result::Found, QStringLiteral("42"), at);
    for (int i = 0; i < notFound; ++i)
        counts.add(1, Lookup::Result::NotFound, QStringLiteral("789%1").arg(i % 2), at);
    for (int i = 0; i < unavailable; ++i)
        counts.add(0, Lookup::Result::Unavailable, QStringLiteral("42"), at);
    return counts;
}

// Counts made while the server is out wait in the file, across a restart of
// the program, and arrive once it is back: all of them, once.
void TestRelatorioRede::countsArriveOnceThroughAnOutage()
{
    const QDateTime now = QDateTime::currentDateTime();
    {
        ReportSender sender(QStringLiteral("12"), pending);
        QCOMPARE(sender.send(lookups(now, 3, 2, 0), leitor()), QString());
        QCOMPARE(sender.waiting(), 0);
        QVERIFY(!QFileInfo::exists(pending)); // a batch that went is never written down
        QCOMPARE(TestCluster::control("stop"), 0);
        QVERIFY(!sender.send(lookups(now, 1, 1, 1), leitor()).isEmpty());
        QVERIFY(!sender.send(lookups(now, 2, 0, 0), leitor()).isEmpty());
        QCOMPARE(sender.waiting(), 1); // never tried to the end: one batch
    }
    QCOMPARE(TestCluster::control("again"), 0);
    QTest::qWait(1000); // the pooler finds the server again
    ReportSender restarted(QStringLiteral("12"), pending);
    QCOMPARE(restarted.waiting(), 1);
    QCOMPARE(restarted.send({}, leitor()), QString());
    QCOMPARE(restarted.waiting(), 0);
    const QMap<QString, qint64> sums = arrived(QStringLiteral("12"));
    QCOMPARE(sums.value(QStringLiteral("encontrados")), 6);
    QCOMPARE(sums.value(QStringLiteral("nao_cadastrados")), 3);
    QCOMPARE(sums.value(QStringLiteral("indisponiveis")), 1);
    QCOMPARE(sums.value(QStringLiteral("codigo")), 3);
}

// A batch whose COMMIT went but whose answer was lost is sent again: the
// table's key keeps it once.
void TestRelatorioRede::aBatchSentAgainIsKeptOnce()
{
    const StoreCounts counts = lookups(QDateTime::currentDateTime(), 4, 1, 0);
    {
        ReportSender sender(QStringLiteral("7"), pending);
        QCOMPARE(sender.send(counts, leitor()), QString());
    }
    const QString id = admin(QStringLiteral("SELECT DISTINCT lote FROM relatorio_lojas")).value(0).value(0).toString();
    QVERIFY(!id.isEmpty());
    QFile file(pending);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QJsonObject batch{{QStringLiteral("id"), id}, {QStringLiteral("enviado"), true},
                            {QStringLiteral("contagens"), counts.toJson()}};
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("lotes"), QJsonArray{batch}}}).toJson());
    file.close();
    ReportSender again(QStringLiteral("7"), pending);
    QCOMPARE(again.waiting(), 1);
    QCOMPARE(again.send({}, leitor()), QString());
    QCOMPARE(arrived(QStringLiteral("7")).value(QStringLiteral("encontrados")), 4);
}

// Cut short by a power cut, or larger than a hundred batches make it: set
// aside whole for a person, never read into memory or written over.
void TestRelatorioRede::aPendingFileThatCannotBeReadIsSetAside_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("cut short") << QByteArray("{\"lotes\":[{\"id\":\"a\"");
    QTest::newRow("larger than its batches make it")
        << QByteArray("{\"lotes\":[]}") + QByteArray(ReportSender::MaxPendingBytes, ' ');
}

void TestRelatorioRede::aPendingFileThatCannotBeReadIsSetAside()
{
    QFETCH(QByteArray, contents);
    QFile file(pending);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size());
    file.close();
    const ReportSender sender(QStringLiteral("7"), pending);
    QCOMPARE(sender.waiting(), 0);
    QVERIFY(!QFileInfo::exists(pending));
    QCOMPARE(QFileInfo(pending + QStringLiteral(".ilegivel")).size(), contents.size());
}

// The store's login calls relatorio_enviar itself, as a forger would: only a
// batch for a store it is listed for, of values a store's program sends, goes in.
void TestRelatorioRede::aStoresLoginSendsOnlyWhatAStoreSends_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("rows"); // a JSON array
    QTest::addColumn<QString>("refusal"); // empty: accepted
    QTest::addColumn<int>("kept");
    // One row of a terminal's lookups of a day, as the program sends it, with `changed` in it.
    const auto batch = [](const QJsonObject &changed = {}) {
        QJsonObject row{{"linha", 1}, {"tipo", "encontrados"}, {"dia", QDate::currentDate().toString(Qt::ISODate)},
                        {"terminal", 0}, {"quantidade", 5},
                        {"momento", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
        for (auto it = changed.begin(); it != changed.end(); ++it)
            row.insert(it.key(), it.value());
        return QString::fromUtf8(QJsonDocument(QJsonArray{row}).toJson(QJsonDocument::Compact));
    };
    QTest::newRow("the store's own batch") << "12" << batch() << "" << 1;
    QTest::newRow("another store's") << "99" << batch() << "não manda relatório pela loja 99" << 0;
    QTest::newRow("a store code with a line break")
        << "12\nTerminal 1 sem consultas" << batch() << "não manda relatório pela loja" << 0;
    QTest::newRow("an endless moment") << "12" << batch({{"momento", "infinity"}}) << "recusado" << 0;
    QTest::newRow("a count past any day's") << "12" << batch({{"quantidade", 3000000000.0}}) << "recusado" << 0;
    QTest::newRow("a negative count") << "12" << batch({{"quantidade", -1}}) << "recusado" << 0;
    QTest::newRow("a third terminal") << "12" << batch({{"terminal", 2}}) << "recusado" << 0;
    QTest::newRow("a code that is no code")
        << "12" << batch({{"tipo", "codigo"}, {"terminal", QJsonValue()}, {"codigo", "=HYPERLINK(1)"}}) << "recusado" << 0;
    QTest::newRow("a day of last year, left out")
        << "12" << batch({{"dia", QDate::currentDate().addYears(-1).toString(Qt::ISODate)}}) << "" << 0;
}

void TestRelatorioRede::aStoresLoginSendsOnlyWhatAStoreSends()
{
    QFETCH(QString, store);
    QFETCH(QString, rows);
    QFETCH(QString, refusal);
    QFETCH(int, kept);
    PgConnection db(pg.params("leitor"));
    QVERIFY2(db.open(5000), qPrintable(db.error()));
    CatalogRows result;
    QVERIFY(db.run(QStringLiteral("BEGIN READ WRITE"), {}, result, 5000));
    const bool sent = db.run(QStringLiteral("SELECT relatorio_enviar(?, ?, ?::jsonb)"),
                             {store, QUuid::createUuid().toString(QUuid::WithoutBraces), rows}, result, 5000);
    const QString error = db.error();
    db.run(sent ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"), {}, result, 5000);
    QVERIFY2(sent == refusal.isEmpty() && (sent || error.contains(refusal)), qPrintable(error));
    QCOMPARE(admin(QStringLiteral("SELECT count(*) FROM relatorio_lojas")).value(0).value(0).toInt(), kept);
    // Nor is the table itself open to the store's login.
    QVERIFY(db.run(QStringLiteral("BEGIN READ WRITE"), {}, result, 5000));
    QVERIFY(!db.run(QStringLiteral("INSERT INTO relatorio_lojas (loja, lote, linha, tipo, dia, quantidade) "
                                   "VALUES ('12', 'x', 1, 'batimento', current_date, 1)"),
                    {}, result, 5000));
    db.run(QStringLiteral("ROLLBACK"), {}, result, 5000);
}

// Sums past a 32-bit integer read as they are; what reached the table before
// its checks (a store code made a formula, an endless moment) neither stops
// the report nor becomes a spreadsheet's formula or row.
void TestRelatorioRede::theReportReadsLargeSumsAndWritesSafeCsv()
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    for (int i = 1; i <= 3; ++i)
        admin(QStringLiteral("INSERT INTO relatorio_lojas (loja, lote, linha, tipo, dia, terminal, quantidade, momento) "
                             "VALUES ('12', 'x', %1, 'encontrados', '%2', 0, 1000000000, now())").arg(i).arg(today));
    admin(QStringLiteral("INSERT INTO relatorio_lojas (loja, lote, linha, tipo, dia, terminal, quantidade, momento) "
                         "VALUES ('=HYPERLINK(\"x\");evil;', 'y', 1, 'batimento', '%1', NULL, 1, 'infinity'), "
                         "('=HYPERLINK(\"x\");evil;', 'y', 2, 'encontrados', '%1', 0, 1, 'infinity')").arg(today));
    QProcess tool;
    tool.start(QStringLiteral(CATALOG_TOOL), {QStringLiteral("relatorio"), QStringLiteral("--rede"),
                                              pg.url(QStringLiteral("postgres")), QStringLiteral("--csv")});
    QVERIFY(tool.waitForFinished(10000));
    const QString csv = QString::fromUtf8(tool.readAllStandardOutput());
    QVERIFY2(tool.exitCode() == 0, qPrintable(QString::fromUtf8(tool.readAllStandardError())));
    QVERIFY2(csv.contains(QStringLiteral("\n12;%1;3000000000;3000000000;").arg(today)), qPrintable(csv));
    QVERIFY2(csv.contains(QStringLiteral("\n\"'=HYPERLINK(\"\"x\"\");evil;\";%1;1;1;").arg(today)), qPrintable(csv));
}

void TestRelatorioRede::theStoresLoginCannotReadTheReports()
{
    PgConnection store(pg.params("leitor"));
    QVERIFY(store.open(5000));
    CatalogRows rows;
    QVERIFY(!store.run(QStringLiteral("SELECT count(*) FROM relatorio_lojas"), {}, rows, 5000));
    // 42501 is PostgreSQL's code for insufficient privilege. An error that names the table is
    // accepted too.
    QVERIFY2(store.error().contains(QStringLiteral("relatorio_lojas")) || store.sqlState() == "42501",
             qPrintable(store.error()));
}

// The reporter's own thread, on the connection the catalogue's lookups
// lend it: what the terminals looked up arrives within an interval, with a
// heartbeat while the service runs, and the store's login makes no second
// session; what it holds when it ends waits in the file.
void TestRelatorioRede::theReporterSendsWhatTheTerminalsLookedUp()
{
    QCOMPARE(TestCluster::import(TestCluster::writeCsv(work.filePath(QStringLiteral("produtos.csv")), "42;Café;15,00\n"),
                                 pg.url(QStringLiteral("postgres"))),
             0);
    admin(QStringLiteral("GRANT SELECT ON produtos TO leitor"));
    PriceLookups lookups(pg.url(QStringLiteral("leitor")));
    QSignalSpy described(&lookups, &PriceLookups::described);
    lookups.describe();
    QVERIFY(described.wait(5000));
    const QString sessions = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = 'leitor'");
    const int before = admin(sessions).value(0).value(0).toInt();
    {
        NetworkReporter reporter(lookups.serverLoan(), QStringLiteral("3"), pending, 200);
        QSignalSpy sent(&reporter, &NetworkReporter::sent);
        reporter.serving(true);
        reporter.record(0, QStringLiteral("42"), Lookup{Lookup::Result::Found, QStringLiteral("Café"), 1500, {}});
        reporter.record(1, QStringLiteral("99"), Lookup{Lookup::Result::NotFound, {}, 0, {}});
        QVERIFY(sent.wait(5000));
        QCOMPARE(sent.first().first().toString(), QString());
        if (!TestCluster::throughPooler()) // which keeps server sessions of its own
            QVERIFY(admin(sessions).value(0).value(0).toInt() <= before); // an earlier test's may still be ending
        reporter.serving(false);
        QTest::qWait(100);
        reporter.record(0, QStringLiteral("42"), Lookup{Lookup::Result::Found, QStringLiteral("Café"), 1500, {}});
    }
    const QMap<QString, qint64> sums = arrived(QStringLiteral("3"));
    QCOMPARE(sums.value(QStringLiteral("batimento")), 1);
    QVERIFY(sums.value(QStringLiteral("encontrados")) >= 1);
    QCOMPARE(sums.value(QStringLiteral("nao_cadastrados")), 1);
    const CatalogRows terminals = admin(QStringLiteral("SELECT DISTINCT terminal FROM relatorio_lojas "
                                                       "WHERE terminal IS NOT NULL ORDER BY 1"));
    QCOMPARE(terminals.size(), 2);
    QCOMPARE(terminals.value(0).value(0).toInt(), 0); // numbered as the log and the status line number them
    ReportSender after(QStringLiteral("3"), pending);
    QCOMPARE(after.send({}, leitor()), QString());
    QCOMPARE(arrived(QStringLiteral("3")).value(QStringLiteral("encontrados")), 2);
}

// Two stores' reports of a known day, read as the head office reads them.
void TestRelatorioRede::headOfficeReportOfKnownCounts()
{
    // Yesterday afternoon, the report's "now"; terminal 0 last looked up in the morning.
    const QDateTime now(QDate::currentDate().addDays(-1), QTime(15, 0));
    const QDateTime morning(now.date(), QTime(9, 0));
    StoreCounts store12 = lookups(morning, 6, 2, 0); // terminal 0 then silent; 7890 and 7891
    store12.add(1, Lookup::Result::NotFound, QStringLiteral("7890"), now); // terminal 1 busy
    store12.beat(now); // the store serving
    StoreCounts store7 = lookups(now, 1, 1, 2); // 7890 again
    store7.beat(now);
    QCOMPARE(ReportSender(QStringLiteral("12"), pending).send(store12, leitor()), QString());
    QCOMPARE(ReportSender(QStringLiteral("7"), pending).send(store7, leitor()), QString());

    PgConnection db(pg.params("postgres"));
    QVERIFY(db.open(5000));
    QString error;
    const ChainReport report = ChainReport::read(db, now.date(), error);
    QCOMPARE(error, QString());
    QCOMPARE(report.stores.size(), 2);
    const ChainReport::Store &twelve = report.stores.value(QStringLiteral("12"));
    QCOMPARE(twelve.days.size(), 1);
    QCOMPARE(twelve.days.first().lookups, 9);
    QCOMPARE(twelve.days.first().found, 6);
    QCOMPARE(twelve.days.first().notFound, 3);
    QCOMPARE(twelve.lastHeartbeat.toSecsSinceEpoch(), now.toSecsSinceEpoch());
    QCOMPARE(report.codes.first().code, QStringLiteral("7890"));
    QCOMPARE(report.codes.first().times, 3);
    QCOMPARE(report.codes.first().stores, 2);
    const qint64 hour = 3600;
    QVERIFY(ChainReport::silent(twelve, twelve.terminals.value(0), now, hour));
    QVERIFY(!ChainReport::silent(twelve, twelve.terminals.value(1), now, hour));

    QProcess tool;
    tool.start(QStringLiteral(CATALOG_TOOL), {QStringLiteral("relatorio"), QStringLiteral("--rede"),
                                              pg.url(QStringLiteral("postgres")), QStringLiteral("--csv")});
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitCode(), 0);
    const QString csv = QString::fromUtf8(tool.readAllStandardOutput());
    QVERIFY2(csv.contains(QStringLiteral("12;%1;9;6;66,7;3;0;").arg(now.date().toString(Qt::ISODate)))
                 && csv.contains(QStringLiteral("\n7890;3;2\n")),
             qPrintable(csv));
    tool.start(QStringLiteral(CATALOG_TOOL), {QStringLiteral("relatorio"), QStringLiteral("--rede"),
                                              pg.url(QStringLiteral("leitor"))});
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitCode(), 2); // a store cannot read the others' reports
}

// A chain's database made before the report (or its daily sums), or one it
// was never set up in.
void TestRelatorioRede::aDatabaseWithoutTheReportSaysWhatToRun()
{
    admin(QStringLiteral("ALTER TABLE relatorio_lojas_dias RENAME TO relatorio_lojas_fora"));
    QProcess tool;
    tool.start(QStringLiteral(CATALOG_TOOL), {QStringLiteral("relatorio"), QStringLiteral("--rede"),
                                              pg.url(QStringLiteral("postgres"))});
    QVERIFY(tool.waitForFinished(10000));
    admin(QStringLiteral("ALTER TABLE relatorio_lojas_fora RENAME TO relatorio_lojas_dias"));
    const QString said = QString::fromUtf8(tool.readAllStandardError());
    QCOMPARE(tool.exitCode(), 2);
    QVERIFY2(said.contains(QStringLiteral("a tabela relatorio_lojas_dias não existe nesse banco: a matriz roda "
                                          "relatorio-lojas-matriz.sql")),
             qPrintable(said));
}

// The report reads the daily sums: whatever writes the table (the stores'
// batches, one sent again, the head office's own statements), they stay its
// rows summed.
void TestRelatorioRede::theDailySumsFollowTheTable()
{
    const QDateTime now = QDateTime::currentDateTime();
    ReportSender sender(QStringLiteral("12"), pending);
    QCOMPARE(sender.send(lookups(now, 3, 2, 1), leitor()), QString());
    QCOMPARE(sender.send(lookups(now.addSecs(60), 1, 1, 0), leitor()), QString());
    const QString id = admin(QStringLiteral("SELECT min(lote) FROM relatorio_lojas")).value(0).value(0).toString();
    admin(QStringLiteral("INSERT INTO lojas_logins VALUES ('postgres', '12') ON CONFLICT DO NOTHING"));
    admin(QStringLiteral("SELECT relatorio_enviar('12', '%1', (SELECT jsonb_agg(jsonb_build_object('linha', linha, "
                         "'tipo', tipo, 'dia', dia, 'terminal', terminal, 'codigo', codigo, 'quantidade', quantidade, "
                         "'momento', momento)) FROM relatorio_lojas WHERE lote = '%1'))")
              .arg(id)); // the same batch again
    QCOMPARE(ReportSender(QStringLiteral("7"), pending).send(lookups(now, 2, 0, 0), leitor()),
             QString());
    QCOMPARE(sumsUnlikeTheTable(), 0);
    QCOMPARE(admin(QStringLiteral("SELECT quantidade FROM relatorio_lojas_dias WHERE loja = '12' "
                                  "AND tipo = 'encontrados'"))
                 .value(0)
                 .value(0)
                 .toInt(),
             4);
    const QStringList statements = {
        QStringLiteral("INSERT INTO relatorio_lojas (loja, lote, linha, tipo, dia, terminal, quantidade, momento) "
                       "VALUES ('12', 'a', 1, 'encontrados', current_date, 0, 5, now() + interval '1 hour'), "
                       "('3', 'a', 1, 'batimento', current_date - 1, NULL, 1, now())"),
        QStringLiteral("UPDATE relatorio_lojas SET quantidade = quantidade * 10, dia = dia - 1 "
                       "WHERE loja = '12' AND tipo = 'codigo'"),
        QStringLiteral("DELETE FROM relatorio_lojas WHERE loja = '7'"),
        QStringLiteral("DELETE FROM relatorio_lojas WHERE loja = '12' AND lote = 'a'"),
        QStringLiteral("TRUNCATE relatorio_lojas"),
    };
    for (const QString &statement : statements) {
        admin(statement);
        QVERIFY2(sumsUnlikeTheTable() == 0, qPrintable(statement));
    }
    QCOMPARE(admin(QStringLiteral("SELECT count(*) FROM relatorio_lojas_dias")).value(0).value(0).toInt(), 0);
}

// A database whose stores reported before the daily sums existed: the
// script, run again as the chain's recipe says, sums what they sent.
void TestRelatorioRede::aDatabaseMadeBeforeTheDailySumsGetsThem()
{
    QCOMPARE(ReportSender(QStringLiteral("7"), pending)
                 .send(lookups(QDateTime::currentDateTime(), 2, 3, 1), leitor()),
             QString());
    admin(QStringLiteral("DROP TABLE relatorio_lojas_dias"));
    admin(QStringLiteral("DROP FUNCTION relatorio_lojas_somar() CASCADE"));
    runReportScript();
    admin(QStringLiteral("REVOKE ALL ON relatorio_lojas_dias FROM leitor"));
    QCOMPARE(sumsUnlikeTheTable(), 0);
    QCOMPARE(admin(QStringLiteral("SELECT sum(quantidade) FROM relatorio_lojas_dias WHERE tipo = 'nao_cadastrados'"))
                 .value(0)
                 .value(0)
                 .toInt(),
             3);
}

QTEST_MAIN(TestRelatorioRede)
#include "tst_relatoriorede.moc"
