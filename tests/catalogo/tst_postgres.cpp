#include "catalogo/copia/copykeeper.h"
#include "catalogo/copia/copystamp.h"
#include "catalogo/conexao/pgconnection.h"
#include "catalogo/consulta/productcatalog.h"
#include "harness/startedwindow.h"
#include "registro/eventos.h"
#include "catalogo/silentproxy.h"
#include "catalogo/testcluster.h"

#include <QFile>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

// The catalogue on a real PostgreSQL server: the tests' throwaway cluster
// (testcluster.h), straight or through its PgBouncer.
class TestPostgres : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lookupsFoundAndNotFound_data();
    void lookupsFoundAndNotFound();
    void statementsKeptPreparedForTheSession();
    void statementsSentTogether();
    void valuesComeBackAsFromAFile();
    void badRowsLeaveTheTableAsItWas();
    void replaceIsAtomicWhileLookupsRun();
    void aReaderHoldingTheTableDelaysTheImportNotTheStores();
    void everyonesRightToReadIsCarriedOver();
    void aLoginThatMayChangeTheCatalogIsTold_data();
    void aLoginThatMayChangeTheCatalogIsTold();
    void passwordInTheUrlIsRefusedAndNeverShown();
    void wrongCredentialsAreReportedAtStart();
    void connectionFailuresSayWhatToDo_data();
    void connectionFailuresSayWhatToDo();
    void missingTableIsReportedAtStart();
    void serversWordsGoToTheLogOnly();
    void localCopyAnswersWhileTheServerIsOut();
    void silentServerNeverHoldsTheWindow();
    void silentMidLookupIsGivenUpAndLeftAtOnce();
    void serverHangingMidCopyEndsTheImport();
    void serverStoppedAndStartedAgainWhileServing(); // last: it stops the server

private:
    QString url(const QString &user, const QString &database = QStringLiteral("lumicador"),
                const QString &folder = {}) const
    {
        return pg.url(user, database, folder);
    }
    static void cluster(const char *action);

    TestCluster pg;
    QTemporaryDir work;
};

void TestPostgres::initTestCase()
{
    pg = TestCluster::running();
    QVERIFY2(!pg.socketFolder.isEmpty(), "the test cluster is not running (the postgres fixture starts it)");
    qputenv("XDG_RUNTIME_DIR", work.path().toLocal8Bit());
    QCOMPARE(TestCluster::import(QStringLiteral(CSV_FIXTURES "/utf8-bom-crlf.csv"), url(QStringLiteral("postgres"))), 0);

    // The stores' read-only role; a later import keeps its right to read.
    PgConnection admin(pg.params("postgres"));
    QVERIFY2(admin.open(5000), qPrintable(admin.error()));
    CatalogRows none;
    QVERIFY(admin.run(QStringLiteral("GRANT SELECT ON produtos TO leitor"), {}, none, 5000));
    QCOMPARE(TestCluster::import(QStringLiteral(CSV_FIXTURES "/utf8-bom-crlf.csv"), url(QStringLiteral("postgres"))), 0);
}

void TestPostgres::cluster(const char *action)
{
    QCOMPARE(TestCluster::control(action), 0);
}

void TestPostgres::lookupsFoundAndNotFound_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");
    QTest::newRow("found") << "7891000100103" << "Açúcar refinado 1kg" << "R$ 4,59";
    QTest::newRow("leading zeros, a description in parts") << "00000000000042" << "Café; torrado \"extra"
                                                           << "R$ 1.234,56";
    QTest::newRow("not found") << "99" << "Cod:99" << "Nao cadastrado";
}

void TestPostgres::lookupsFoundAndNotFound()
{
    QFETCH(QString, typed);
    QFETCH(QString, line1);
    QFETCH(QString, line2);
    ProductCatalog catalog(url(QStringLiteral("leitor")));
    QCOMPARE(catalog.open(), QString());
    const TerminalLines lines = linesFor(typed, catalog.find(typed));
    QCOMPARE(lines.line1, line1);
    QCOMPARE(lines.line2, line2);
}

// A statement kept prepared is parsed once for the session, run by its name,
// and prepared again on a new connection (the server forgets it with the
// session); the catalogue keeps its lookups so only straight to the server.
void TestPostgres::statementsKeptPreparedForTheSession()
{
    if (qgetenv("LUMICADOR_PG_ROUTE") == "pgbouncer")
        QSKIP("a pooler's transactions may each go to another server session");
    PgConnection db(pg.params("postgres"));
    const QString lookup = QStringLiteral("SELECT descricao FROM produtos WHERE codigo = ?");
    const QString kept = QStringLiteral("SELECT name, statement FROM pg_prepared_statements");
    for (int session = 0; session < 2; ++session) {
        QVERIFY2(db.open(5000), qPrintable(db.error()));
        db.keepPrepared({lookup}, 5000);
        CatalogRows rows;
        QVERIFY2(db.run(kept, {}, rows, 5000), qPrintable(db.error()));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(0).toString(), QStringLiteral("lumicador_0"));
        QVERIFY2(rows.first().value(1).toString().contains(QStringLiteral("codigo = $1")),
                 qPrintable(rows.first().value(1).toString()));
        QVERIFY2(db.run(lookup, {QStringLiteral("42")}, rows, 5000), qPrintable(db.error()));
        QCOMPARE(rows.size(), 1);
        db.close();
    }
}

// As SQLite gives them: a truth value is an integer, 1 or 0, which the
// lookups' checks of the catalogue read as they read a file's.
void TestPostgres::valuesComeBackAsFromAFile()
{
    PgConnection db(pg.params("postgres"));
    QVERIFY2(db.open(5000), qPrintable(db.error()));
    CatalogRows rows;
    QVERIFY2(db.run(QStringLiteral("SELECT 42::bigint, true, EXISTS (SELECT 1 WHERE false), 'x'::text, NULL"), {}, rows,
                    5000),
             qPrintable(db.error()));
    const QVariantList row = rows.value(0);
    QCOMPARE(row.value(0), QVariant(qlonglong(42)));
    QCOMPARE(row.value(1), QVariant(qlonglong(1)));
    QCOMPARE(row.value(2), QVariant(qlonglong(0)));
    QVERIFY(!row.value(2).toBool());
    QCOMPARE(row.value(3), QVariant(QStringLiteral("x")));
    QVERIFY(row.value(4).isNull());
}

// In one round trip: after one the server refuses, the rest are not run, and
// the connection serves on; a session the server ended meanwhile is found
// before sending, and a new one serves.
void TestPostgres::statementsSentTogether()
{
    PgConnection db(pg.params("postgres"));
    QVERIFY2(db.open(5000), qPrintable(db.error()));
    QVERIFY2(db.runTogether({{QStringLiteral("BEGIN"), {}},
                             {QStringLiteral("SELECT set_config('lumicador.visto', ?, true)"), {QStringLiteral("1")}},
                             {QStringLiteral("COMMIT"), {}}},
                            5000),
             qPrintable(db.error()));
    QVERIFY(!db.runTogether({{QStringLiteral("SELECT 1"), {}},
                             {QStringLiteral("SELECT 1 / 0"), {}},
                             {QStringLiteral("SELECT pg_sleep(30)"), {}}},
                            5000));
    QCOMPARE(db.failure(), CatalogConnection::Failure::Statement);
    QCOMPARE(db.sqlState(), QByteArray("22012"));
    CatalogRows rows;
    QVERIFY2(db.run(QStringLiteral("SELECT 3"), {}, rows, 5000), qPrintable(db.error()));
    QCOMPARE(rows.value(0).value(0).toInt(), 3);
    if (qgetenv("LUMICADOR_PG_ROUTE") == "pgbouncer")
        return; // the pooler's server sessions are its own
    PgConnection admin(pg.params("postgres"));
    QVERIFY2(admin.open(5000), qPrintable(admin.error()));
    QVERIFY(admin.run(QStringLiteral("SELECT pg_terminate_backend(?::int)"), {QString::number(db.backendPid())},
                      rows, 5000));
    QTest::qWait(200);
    QVERIFY2(db.runTogether({{QStringLiteral("SELECT 4"), {}}}, 5000), qPrintable(db.error()));
}

void TestPostgres::badRowsLeaveTheTableAsItWas()
{
    QCOMPARE(TestCluster::import(QStringLiteral(CSV_FIXTURES "/bad-rows.csv"), url(QStringLiteral("postgres"))), 1);
    ProductCatalog catalog(url(QStringLiteral("leitor")));
    QCOMPARE(catalog.open(), QString());
    QCOMPARE(catalog.find(QStringLiteral("17")).description, QStringLiteral("Pão de queijo"));
    QCOMPARE(catalog.find(QStringLiteral("60")).result, Lookup::Result::NotFound);
}

// Lookups never stop while a new catalogue replaces the old one: each sees
// the old price or the new one, never a missing product.
void TestPostgres::replaceIsAtomicWhileLookupsRun()
{
    QByteArray many;
    for (int i = 1000; i < 21000; ++i)
        many += QByteArray::number(i) + ";Produto " + QByteArray::number(i) + ";1,00\n";
    const QString newer = TestCluster::writeCsv(work.filePath(QStringLiteral("novo.csv")), many + "42;Café novo;15,00\n");

    std::atomic<bool> importing = true;
    std::atomic<int> old = 0, fresh = 0, other = 0;
    std::thread reader([&] {
        ProductCatalog catalog(url(QStringLiteral("leitor")));
        if (!catalog.open().isEmpty()) {
            ++other;
            return;
        }
        while (importing) {
            const Lookup lookup = catalog.find(QStringLiteral("42"));
            if (lookup.result == Lookup::Result::Found && lookup.priceCents == 123456)
                ++old;
            else if (lookup.result == Lookup::Result::Found && lookup.priceCents == 1500)
                ++fresh;
            else
                ++other;
        }
    });
    QTest::qWait(100);
    const int status = TestCluster::import(newer, url(QStringLiteral("postgres")));
    QTest::qWait(100);
    importing = false;
    reader.join();
    QCOMPARE(status, 0);
    QVERIFY2(old > 0 && fresh > 0 && other == 0,
             qPrintable(QStringLiteral("old %1, new %2, other %3").arg(old).arg(fresh).arg(other)));
}

// An analyst's transaction reading the table while an import swaps it in:
// the import waits for it, the stores' lookups do not.
void TestPostgres::aReaderHoldingTheTableDelaysTheImportNotTheStores()
{
    PgConnection analyst(pg.params("postgres"));
    QVERIFY2(analyst.open(5000), qPrintable(analyst.error()));
    CatalogRows rows;
    QVERIFY(analyst.run(QStringLiteral("BEGIN"), {}, rows, 5000));
    QVERIFY(analyst.run(QStringLiteral("SELECT count(*) FROM produtos"), {}, rows, 5000));

    QProcess tool;
    tool.start(QStringLiteral(CATALOG_TOOL), {QStringLiteral("importar"), QStringLiteral(CSV_FIXTURES "/utf8-bom-crlf.csv"),
                                              url(QStringLiteral("postgres"))});
    ProductCatalog store(url(QStringLiteral("leitor")));
    QCOMPARE(store.open(), QString());
    QElapsedTimer clock;
    clock.start();
    int answered = 0;
    while (clock.elapsed() < 4000) {
        const Lookup lookup = store.find(QStringLiteral("42"));
        QVERIFY2(lookup.result == Lookup::Result::Found, qPrintable(lookup.error));
        ++answered;
        QTest::qWait(50);
    }
    QCOMPARE(tool.state(), QProcess::Running); // still waiting for the analyst
    // It says at once what it waits for, naming the analyst's transaction.
    const QString waiting = QString::fromUtf8(tool.readAllStandardError());
    QVERIFY2(waiting.contains(QStringLiteral("A troca do catálogo espera que a transação do processo %1 do servidor")
                                  .arg(analyst.backendPid()))
                 || (TestCluster::throughPooler() && waiting.contains(QStringLiteral("A troca do catálogo espera que"))),
             qPrintable(waiting));
    QVERIFY(analyst.run(QStringLiteral("COMMIT"), {}, rows, 5000));
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 0);
    const QString said = QString::fromUtf8(tool.readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("A troca do catálogo esperou")), qPrintable(said));
    QVERIFY(answered > 20);
}

// A catalogue every role may read (GRANT ... TO PUBLIC) stays so after an import.
void TestPostgres::everyonesRightToReadIsCarriedOver()
{
    PgConnection admin(pg.params("postgres"));
    QVERIFY2(admin.open(5000), qPrintable(admin.error()));
    CatalogRows rows;
    QVERIFY(admin.run(QStringLiteral("GRANT SELECT ON produtos TO PUBLIC"), {}, rows, 5000));
    QCOMPARE(TestCluster::import(QStringLiteral(CSV_FIXTURES "/utf8-bom-crlf.csv"), url(QStringLiteral("postgres"))), 0);
    QVERIFY(admin.run(QStringLiteral("SELECT count(*) FROM information_schema.role_table_grants WHERE table_name = "
                                     "'produtos' AND grantee = 'PUBLIC' AND privilege_type = 'SELECT'"),
                      {}, rows, 5000));
    QCOMPARE(rows.value(0).value(0).toInt(), 1);
    QVERIFY(admin.run(QStringLiteral("REVOKE SELECT ON produtos FROM PUBLIC"), {}, rows, 5000));
}

// What the setup check says of a server: a store's login only reads; the
// owner's could change every store's prices.
void TestPostgres::aLoginThatMayChangeTheCatalogIsTold_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("mayWrite");
    QTest::newRow("the stores' login") << "leitor" << false;
    QTest::newRow("the catalogue's owner") << "postgres" << true;
}

void TestPostgres::aLoginThatMayChangeTheCatalogIsTold()
{
    QFETCH(QString, user);
    QFETCH(bool, mayWrite);
    ProductCatalog catalog(url(user));
    QCOMPARE(catalog.open(), QString());
    const std::optional<ProductCatalog::ServerFacts> facts = catalog.serverFacts();
    QVERIFY(facts);
    QCOMPARE(facts->mayWrite, mayWrite);
    QCOMPARE(facts->transport, QStringLiteral("sem TLS")); // the cluster's socket
    QCOMPARE(facts->throughPooler, qgetenv("LUMICADOR_PG_ROUTE") == "pgbouncer");
    QVERIFY(!ProductCatalog(QString::fromLatin1(CSV_FIXTURES) + QStringLiteral("/x.db")).serverFacts());
}

void TestPostgres::passwordInTheUrlIsRefusedAndNeverShown()
{
    ProductCatalog catalog(QStringLiteral("postgresql://leitor:segredo123@localhost/lumicador"));
    const QString problem = catalog.open();
    QVERIFY2(problem.contains(QStringLiteral("senha")) && problem.contains(QStringLiteral("PGPASSFILE"))
                 && !problem.contains(QStringLiteral("segredo123")),
             qPrintable(problem));
    QCOMPARE(catalog.find(QStringLiteral("42")).result, Lookup::Result::Unavailable);
}

void TestPostgres::wrongCredentialsAreReportedAtStart()
{
    Recorder recorder;
    FrmLumicador window;
    window.usaCatalogo(url(QStringLiteral("intruso")));
    window.show();
    window.BtIniciar_Click();
    QTRY_VERIFY_WITH_TIMEOUT(window.findChild<QMessageBox *>(), ProductCatalog::CheckDeadlineMs + 500);
    auto *box = window.findChild<QMessageBox *>();
    const QString message = box->text();
    QVERIFY2(message.contains(pg.socketFolder) && message.contains(QStringLiteral("banco lumicador"))
                 && message.contains(QStringLiteral("intruso")) && message.contains(QStringLiteral("O serviço não foi iniciado.")),
             qPrintable(message));
    QCOMPARE(window.BtIniciar.text(), QStringLiteral("Inicia"));
    QVERIFY(recorder.calls().isEmpty());
}

// In Portuguese, with what to do, whatever language libpq and the server speak;
// their own words go to the log only. Straight to the server and through the
// pooler, whose refusal of a wrong password is its own.
void TestPostgres::connectionFailuresSayWhatToDo_data()
{
    QTest::addColumn<QByteArray>("passwordFile"); // contents; empty: none at all
    QTest::addColumn<QByteArray>("passwordVariable");
    QTest::addColumn<bool>("nobodyThere");
    QTest::addColumn<QString>("said");
    QTest::newRow("a wrong password in the file") << QByteArray("*:*:*:leitor:errada\n") << QByteArray() << false
                                                  << "a senha não confere";
    QTest::newRow("a wrong password in PGPASSWORD") << QByteArray() << QByteArray("errada") << false
                                                    << "a senha não confere";
    QTest::newRow("no password anywhere") << QByteArray() << QByteArray() << false << "não há nenhuma";
    QTest::newRow("nobody listening") << QByteArray() << QByteArray() << true << "ninguém atendeu em ";
}

void TestPostgres::connectionFailuresSayWhatToDo()
{
    QFETCH(QByteArray, passwordFile);
    QFETCH(QByteArray, passwordVariable);
    QFETCH(bool, nobodyThere);
    QFETCH(QString, said);
    const QByteArray keptFile = qgetenv("PGPASSFILE");
    const QString file = work.filePath(QStringLiteral("senhas"));
    QFile passwords(file);
    QVERIFY(passwords.open(QIODevice::WriteOnly) && passwords.write(passwordFile) == passwordFile.size());
    passwords.close();
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    qputenv("PGPASSFILE", QFile::encodeName(file));
    if (!passwordVariable.isEmpty())
        qputenv("PGPASSWORD", passwordVariable);
    QTemporaryDir empty;
    ProductCatalog catalog(url(QStringLiteral("leitor"), QStringLiteral("lumicador"), nobodyThere ? empty.path() : QString()));
    const QString problem = catalog.open();
    qputenv("PGPASSFILE", keptFile);
    qunsetenv("PGPASSWORD");
    QVERIFY2(problem.contains(said), qPrintable(problem));
    for (const char *english : {"FATAL", "SASL", "authentication failed", "Is the server running", "No such file",
                                "Connection refused", "no password supplied"})
        QVERIFY2(!problem.contains(QLatin1String(english)), qPrintable(problem));
}

void TestPostgres::missingTableIsReportedAtStart()
{
    ProductCatalog catalog(url(QStringLiteral("postgres"), QStringLiteral("postgres")));
    const QString problem = catalog.open();
    QVERIFY2(problem.contains(QStringLiteral("não tem a tabela produtos")), qPrintable(problem));
}

// The table gone under a running catalogue: the operator reads what is wrong
// and what to do; the server's own words go to the log line only.
void TestPostgres::serversWordsGoToTheLogOnly()
{
    PgParams inPostgres = pg.params("postgres");
    inPostgres[1].second = "postgres";
    PgConnection admin(inPostgres);
    QVERIFY2(admin.open(5000), qPrintable(admin.error()));
    CatalogRows none;
    QVERIFY(admin.run(QStringLiteral("CREATE TABLE produtos (codigo TEXT PRIMARY KEY, descricao TEXT, "
                                     "preco_centavos BIGINT)"),
                      {}, none, 5000));
    ProductCatalog catalog(url(QStringLiteral("postgres"), QStringLiteral("postgres")));
    QCOMPARE(catalog.open(), QString());
    QVERIFY(admin.run(QStringLiteral("DROP TABLE produtos"), {}, none, 5000));
    const Lookup lookup = catalog.find(QStringLiteral("42"));
    QCOMPARE(lookup.result, Lookup::Result::Unavailable);
    QCOMPARE(lookup.error, QStringLiteral("a tabela produtos não existe nesse banco: importe o catálogo primeiro "
                                          "(lumicador-catalogo importar)"));
    QVERIFY2(lookup.detail.contains(QStringLiteral("\"produtos\"")), qPrintable(lookup.detail));
    const QString logged = Evento::consulta(0, QStringLiteral("42"), lookup);
    QVERIFY2(logged.contains(lookup.error) && logged.contains(QStringLiteral("o servidor disse: ") + lookup.detail),
             qPrintable(logged));
}

// A store with a local copy: the head office out of reach at start, prices
// come from the copy at once; a price changed at the head office reaches the
// copy at its next look.
void TestPostgres::localCopyAnswersWhileTheServerIsOut()
{
    const QString copy = work.filePath(QStringLiteral("copia.db"));
    const QString out = url(QStringLiteral("leitor"), QStringLiteral("lumicador"), work.filePath(QStringLiteral("fora")));
    QDir(work.path()).mkdir(QStringLiteral("fora")); // a folder with no server in it
    const auto askWhileOut = [&](const QString &code) {
        PriceLookups lookups(out, ScaleLabelLayout::standard(), copy);
        QSignalSpy answered(&lookups, &PriceLookups::lookedUp);
        lookups.ask(0, code);
        return answered.wait(5000) ? answered.first().at(2).value<Lookup>() : Lookup{};
    };
    // The head office imports; the store's copy takes it at its next look.
    const auto importAndRefresh = [&](const QString &name, const QByteArray &csv) {
        QCOMPARE(TestCluster::import(TestCluster::writeCsv(work.filePath(name), csv), url(QStringLiteral("postgres"))), 0);
        CopyKeeper keeper(url(QStringLiteral("leitor")), copy, 200);
        QSignalSpy refreshed(&keeper, &CopyKeeper::refreshed);
        QVERIFY(refreshed.wait(10000));
        QCOMPARE(refreshed.first().first().toString(), QString());
    };
    importAndRefresh(QStringLiteral("antes.csv"), "42;Café novo;15,00\n43;Chá mate 250g;3,00\n");
    QVERIFY(CopyKeeper::CheckIntervalMs <= 60000);

    Lookup fromCopy = askWhileOut(QStringLiteral("43"));
    QCOMPARE(fromCopy.result, Lookup::Result::Found);
    QCOMPARE(fromCopy.priceCents, 300);
    QVERIFY(fromCopy.copyCurrentAt.isValid() && fromCopy.copyCurrentAt <= QDateTime::currentDateTimeUtc());
    QCOMPARE(askWhileOut(QStringLiteral("99")).result, Lookup::Result::NotFound);

    Recorder recorder;
    FrmLumicador window;
    window.usaCatalogo(out, ScaleLabelLayout::standard(), copy);
    startStill(window); // the head office out of reach does not keep it from serving
    auto *box = window.findChild<QMessageBox *>();
    QVERIFY2(box && box->text().contains(QStringLiteral("Os terminais respondem pela cópia local, de ")),
             qPrintable(box ? box->text() : QString()));
    // A code answered by the copy: the status line and the log say where
    // the answers come from, never that the catalogue is back.
    QSignalSpy byCopy(&window, &FrmLumicador::catalogoPelaCopia);
    QSignalSpy back(&window, &FrmLumicador::catalogoDeVolta);
    window.TParalela.start();
    recorder.queueKeys("43\r");
    QTRY_COMPARE_WITH_TIMEOUT(byCopy.size(), 1, 5000);
    QVERIFY2(window.LblCatalogo.toolTip().startsWith(QStringLiteral("Servidor fora desde ")) &&
                 window.LblCatalogo.toolTip().contains(QStringLiteral("; respondendo pela cópia de ")),
             qPrintable(window.LblCatalogo.toolTip()));
    QCOMPARE(back.size(), 0);
    window.BtSair_Click();

    importAndRefresh(QStringLiteral("depois.csv"), "42;Café novo;15,00\n43;Chá mate 250g;3,50\n");
    fromCopy = askWhileOut(QStringLiteral("43"));
    QCOMPARE(fromCopy.priceCents, 350);
}

// A server that takes the connection and never answers: the check gives up
// within its deadline, the window answers all along, and the terminals are
// served without prices; the catalogue tool ends within its deadline too.
void TestPostgres::silentServerNeverHoldsTheWindow()
{
    QTemporaryDir folder;
    const SilentProxy silent(folder.path(), 5432);
    QVERIFY(silent.listening());
    const QString silentUrl = url(QStringLiteral("leitor"), QStringLiteral("lumicador"), folder.path());

    QElapsedTimer clock;
    clock.start();
    const CatalogCheck checked = ProductCatalog(silentUrl).check();
    QVERIFY2(clock.elapsed() < ProductCatalog::CheckDeadlineMs + 300, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(checked.mayGetBetter && checked.problem.contains(QStringLiteral("não respondeu")),
             qPrintable(checked.problem));

    Recorder recorder;
    FrmLumicador window;
    window.usaCatalogo(silentUrl);
    window.show();
    clock.restart();
    window.BtIniciar_Click();
    QVERIFY2(clock.elapsed() < 100, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!window.BtIniciar.isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(window.BtIniciar.text(), QStringLiteral("Termina"), ProductCatalog::CheckDeadlineMs + 500);
    auto *box = window.findChild<QMessageBox *>();
    QVERIFY(box);
    QVERIFY2(box->text().contains(QStringLiteral("O serviço foi iniciado.")), qPrintable(box->text()));
    QVERIFY2(window.LblCatalogo.toolTip().startsWith(QStringLiteral("Catálogo indisponível desde")),
             qPrintable(window.LblCatalogo.toolTip()));
    window.BtSair_Click();

    QProcess tool;
    clock.restart();
    tool.start(QStringLiteral(CATALOG_TOOL), {QStringLiteral("consultar"), silentUrl, QStringLiteral("42")});
    QVERIFY(tool.waitForFinished(ProductCatalog::ConnectDeadlineMs + 2000));
    QVERIFY(tool.exitCode() != 0);
}

// A server that stops answering in the middle: the lookup is given up within
// its deadline, and the program leaves at once, while another lookup waits.
void TestPostgres::silentMidLookupIsGivenUpAndLeftAtOnce()
{
    QTemporaryDir folder;
    const QString proxied = url(QStringLiteral("leitor"), QStringLiteral("lumicador"), folder.path());
    {
        SilentProxy proxy(folder.path(), 5432, pg.socketFolder);
        ProductCatalog catalog(proxied);
        QCOMPARE(catalog.open(), QString());
        QCOMPARE(catalog.find(QStringLiteral("42")).result, Lookup::Result::Found);
        proxy.goSilent();
        QElapsedTimer clock;
        clock.start();
        const Lookup late = catalog.find(QStringLiteral("42"));
        QCOMPARE(late.result, Lookup::Result::Unavailable);
        QVERIFY2(clock.elapsed() < ProductCatalog::StatementDeadlineMs + 300, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(late.error.contains(QStringLiteral("não respondeu")), qPrintable(late.error));
    }
    SilentProxy proxy(folder.path(), 5432, pg.socketFolder);
    auto lookups = std::make_unique<PriceLookups>(proxied);
    QSignalSpy answered(lookups.get(), &PriceLookups::lookedUp);
    lookups->ask(0, QStringLiteral("42"));
    QVERIFY(answered.wait(5000));
    proxy.goSilent();
    lookups->ask(0, QStringLiteral("42"));
    QTest::qWait(300);
    QElapsedTimer clock;
    clock.start();
    lookups.reset();
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
}

// The server shut down while the terminals serve: the next query says the price
// is unavailable, within 3 s, and the passes go on; once it is back, the next
// query finds the price.
// A server that stops taking the rows in the middle of an import: the
// import ends with the reason, rather than waiting forever (and every later
// import behind it).
void TestPostgres::serverHangingMidCopyEndsTheImport()
{
    QByteArray many;
    for (int i = 100000; i < 700000; ++i)
        many += QByteArray::number(i) + ";Produto de enchimento número " + QByteArray::number(i) + ";1,00\n";
    const QString csv = TestCluster::writeCsv(work.filePath(QStringLiteral("muitos.csv")), many);
    QTemporaryDir folder;
    SilentProxy proxy(folder.path(), 5432, pg.socketFolder);
    QVERIFY(proxy.listening());
    QProcess tool;
    tool.start(QStringLiteral(CATALOG_TOOL),
               {QStringLiteral("importar"), csv, url(QStringLiteral("postgres"), QStringLiteral("lumicador"), folder.path())});
    QVERIFY(tool.waitForStarted());
    QTest::qWait(500); // the rows are on their way by now
    proxy.goDeaf();
    QElapsedTimer clock;
    clock.start();
    QVERIFY2(tool.waitForFinished(60000), "the import still waits");
    QCOMPARE(tool.exitCode(), 2);
    const QString said = QString::fromUtf8(tool.readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("não respondeu em 30,0 s")), qPrintable(said.right(600)));
    ProductCatalog catalog(url(QStringLiteral("leitor")));
    QCOMPARE(catalog.open(), QString());
    QCOMPARE(catalog.find(QStringLiteral("42")).result, Lookup::Result::Found); // the catalogue as it was
}

void TestPostgres::serverStoppedAndStartedAgainWhileServing()
{
    StartedWindow started(Recorder::besideTests(), url(QStringLiteral("leitor")));
    FrmLumicador &w = started.window;
    auto pass = [&] {
        w.TParalela_Timer();
        w.TParalela.stop();
        return started.recorder.take();
    };
    auto query = [&](const QByteArray &code) {
        for (const char key : code + '\r') {
            started.recorder.queueKey(static_cast<unsigned char>(key));
            pass();
        }
        QElapsedTimer clock;
        clock.start();
        int passes = 0;
        // Until the answer shows: a pooler waiting for the server shows
        // "Consultando..." first.
        while (clock.elapsed() < 5000
               && !(pass().contains(QStringLiteral("Dll_Clear(0)")) && w.Linha2[0] != QStringLiteral("Consultando..."))) {
            QTest::qWait(5);
            ++passes;
        }
        return std::pair{clock.elapsed(), passes};
    };
    pass();
    query("42"); // as the atomic replace left it
    QCOMPARE(w.Linha2[0], QStringLiteral("R$ 15,00"));

    cluster("stop");
    const auto [unavailableAfterMs, passes] = query("42");
    QCOMPARE(w.Linha2[0], QStringLiteral("Preco indisponivel"));
    QVERIFY2(unavailableAfterMs <= 3300, qPrintable(QString::number(unavailableAfterMs)));
    QVERIFY(passes >= 1);

    // The first code typed once the server is back shows the price: a
    // connection the restart broke (the program's, or the pooler's to the
    // server) is replaced within the same lookup.
    cluster("again");
    QTest::qWait(ProductCatalog::ReconnectIntervalMs + 100);
    const auto [answeredAfterMs, passesBack] = query("42");
    QVERIFY2(w.Linha1[0] == QStringLiteral("Café novo") && w.Linha2[0] == QStringLiteral("R$ 15,00"),
             qPrintable(QStringLiteral("%1 / %2, after %3 ms and %4 passes; the status line: %5")
                            .arg(w.Linha1[0], w.Linha2[0])
                            .arg(answeredAfterMs)
                            .arg(passesBack)
                            .arg(w.LblCatalogo.toolTip())));

    // A restart nobody looked anything up through: the connection kept open
    // since the last lookup is broken, and the next lookup still answers.
    cluster("stop");
    cluster("again");
    query("42");
    QCOMPARE(w.Linha2[0], QStringLiteral("R$ 15,00"));
}

QTEST_MAIN(TestPostgres)
#include "tst_postgres.moc"
