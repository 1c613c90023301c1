/*
 * Checks that stores sharing one PostgreSQL catalogue each get their own prices, promotions and
 * messages. Rows go in through the catalogue tool, run as a separate process, and come back
 * through ProductCatalog, the tool's own output or a store's local copy file. The tests share the
 * rows that initTestCase loads, so a test that changes store 12's prices has to put them back for
 * the ones after it. Expected prices are in cents, while the CSV files write them with a decimal
 * comma.
 */
#include "catalogo/consulta/productcatalog.h"
#include "catalogo/copia/copykeeper.h"
#include "catalogo/testcluster.h"

#include <QDate>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

// A chain's stores on one catalogue, on the tests' throwaway cluster
// (testcluster.h), straight or through its PgBouncer: each store's own
// prices.
class TestPrecosLoja : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order declared here, with initTestCase before the rest. The
    // order matters because the database rows and the files in the work folder carry over from one
    // test to the next.
    void initTestCase();
    void eachStoreSeesItsOwnPrices_data();
    void eachStoreSeesItsOwnPrices();
    void aStoresImportKeepsTheOtherStores();
    void storesImportingAtOnceKeepEachOthersPrices();
    void theToolShowsWhatAStoreShows();
    void aStoresTillIsComparedWithItsOwnPrices();
    void aStoresLocalCopyKeepsItsPrices();
    void storePricesGoOnlyToAServer();
    void eachStoreReadsItsMessages();

private:
    QString importStore(const QString &store, const QByteArray &csv);
    Lookup find(const QString &store, const QString &code);

    TestCluster pg;
    // Holds the CSV files and the local copy; the folder is removed with the test object.
    QTemporaryDir work;
    // Six columns, so a row without a promotion still ends in three semicolons: "42;Café
    // torrado;15,00;;;" leaves the promotional price and both dates empty.
    const QString header = QStringLiteral("Código;Descrição;Preço;Preço promocional;Início da promoção;Fim da promoção\n");
    // Yesterday to tomorrow puts today strictly inside the promotion, so no test depends on
    // whether the first and last days count.
    const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
};

// Loads the prices the other tests expect: the chain's first, then stores 12 and 7 on top. A
// failed check here makes Qt Test skip all the test functions.
void TestPrecosLoja::initTestCase()
{
    pg = TestCluster::running();
    QVERIFY2(!pg.socketFolder.isEmpty(), "the test cluster is not running (the postgres fixture starts it)");
    // The chain's catalogue: 43 on promotion for every store that has no price of its own.
    const QString chain = header + "42;Café torrado;15,00;;;\n43;Chá mate 250g;3,00;2,50;" + yesterday + ';' + tomorrow
                          + "\n44;Leite integral 1l;5,00;;;\n";
    QCOMPARE(TestCluster::import(TestCluster::writeCsv(work.filePath(QStringLiteral("rede.csv")), chain.toUtf8()),
                                 pg.url(QStringLiteral("postgres"))),
             0);
    // The lookups connect as leitor, which needs the right to read produtos. The grant comes after
    // the chain's import because PostgreSQL refuses a GRANT on a table that does not exist.
    PgConnection admin(pg.params("postgres"));
    QVERIFY2(admin.open(5000), qPrintable(admin.error()));
    CatalogRows none;
    QVERIFY(admin.run(QStringLiteral("GRANT SELECT ON produtos TO leitor"), {}, none, 5000));
    // Store 12: its own price for 42, and for 43 (without the chain's
    // promotion); a promotion of its own on 44. Store 7: its own 42.
    QCOMPARE(importStore(QStringLiteral("12"), "42;Café torrado;13,50;;;\n43;Chá mate 250g;3,20;;;\n44;Leite;5,00;4,00;"
                                                   + yesterday.toUtf8() + ';' + tomorrow.toUtf8() + "\n"),
             QString());
    QCOMPARE(importStore(QStringLiteral("7"), "42;Café torrado;16,00;;;\n"), QString());
}

// Imports rows for one store by running the tool with --loja, adding the header line itself, so
// callers pass data rows only. Returns an empty string when the tool exits with 0, otherwise what
// it wrote to standard error, so that a failed QCOMPARE shows the reason. Each store has a fixed
// file name, such as 7.csv, which storePricesGoOnlyToAServer uses again.
QString TestPrecosLoja::importStore(const QString &store, const QByteArray &csv)
{
    const QString path = TestCluster::writeCsv(work.filePath(store + QStringLiteral(".csv")), header.toUtf8() + csv);
    QProcess tool;
    tool.start(QStringLiteral(CATALOG_TOOL), {QStringLiteral("importar"), path, pg.url(QStringLiteral("postgres")),
                                              QStringLiteral("--loja"), store});
    tool.waitForFinished(60000);
    return tool.exitCode() == 0 ? QString() : QString::fromUtf8(tool.readAllStandardError());
}

// Opens a new catalogue for every lookup, so each answer comes from a fresh connection as that
// store. An empty store asks for the chain's prices. A catalogue that does not open gives
// Unavailable with the problem's text, which the callers' price checks then turn into a failure.
Lookup TestPrecosLoja::find(const QString &store, const QString &code)
{
    ProductCatalog catalog(pg.url(QStringLiteral("leitor")), nullptr, ScaleLabelLayout::standard(), store);
    if (const QString problem = catalog.open(); !problem.isEmpty())
        return {Lookup::Result::Unavailable, {}, 0, problem};
    return catalog.find(code);
}

void TestPrecosLoja::eachStoreSeesItsOwnPrices_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("code");
    // What the customer pays, in cents: the promotional price when a promotion runs, else the
    // plain one. Store 7 has no row for 43, so it gets the chain's 2,50 as 250, with the chain's
    // 3,00 as 300 in the normal column.
    QTest::addColumn<qint64>("paid");
    QTest::addColumn<qint64>("normal"); // 0: not on promotion
    QTest::newRow("no store: the chain's price") << "" << "42" << 1500LL << 0LL;
    QTest::newRow("store 12's own price") << "12" << "42" << 1350LL << 0LL;
    QTest::newRow("store 7's own price") << "7" << "42" << 1600LL << 0LL;
    QTest::newRow("a store without prices of its own") << "99" << "42" << 1500LL << 0LL;
    QTest::newRow("zeros in front, store 12") << "12" << "000042" << 1350LL << 0LL;
    QTest::newRow("the chain's promotion where the store has no row") << "7" << "43" << 250LL << 300LL;
    QTest::newRow("the store's row replaces the chain's promotion") << "12" << "43" << 320LL << 0LL;
    QTest::newRow("the store's own promotion") << "12" << "44" << 400LL << 500LL;
    QTest::newRow("no other store sees it") << "7" << "44" << 500LL << 0LL;
}

void TestPrecosLoja::eachStoreSeesItsOwnPrices()
{
    QFETCH(QString, store);
    QFETCH(QString, code);
    QFETCH(qint64, paid);
    QFETCH(qint64, normal);
    const Lookup lookup = find(store, code);
    QCOMPARE(lookup.result, Lookup::Result::Found);
    QCOMPARE(lookup.priceCents, paid);
    // A lookup outside a promotion has no normal price; value_or turns that into the 0 of the data
    // table.
    QCOMPARE(lookup.normalPriceCents.value_or(0), normal);
}

// A store's prices imported again replace that store's only; the version
// the stores watch changes, so their copies follow.
void TestPrecosLoja::aStoresImportKeepsTheOtherStores()
{
    // Stays open across the import, so both versions are read by the same catalogue object, as a
    // running store would see the change.
    ProductCatalog watcher(pg.url(QStringLiteral("leitor")));
    QCOMPARE(watcher.open(), QString());
    const QString before = watcher.version();
    // Leaves out 43 and 44 on purpose: an import replaces the store's whole set, so 44 falls back
    // from the store's 4,00 to the chain's 5,00.
    QCOMPARE(importStore(QStringLiteral("12"), "42;Café torrado;13,90;;;\n"), QString());
    QVERIFY(watcher.version() != before);
    QCOMPARE(find(QStringLiteral("12"), QStringLiteral("42")).priceCents, 1390);
    QCOMPARE(find(QStringLiteral("12"), QStringLiteral("44")).priceCents, 500); // its old row is gone
    QCOMPARE(find(QStringLiteral("7"), QStringLiteral("42")).priceCents, 1600);
    // Bad rows leave the store's prices as they were.
    QVERIFY(!importStore(QStringLiteral("12"), "42;Café torrado;treze;;;\n").isEmpty());
    QCOMPARE(find(QStringLiteral("12"), QStringLiteral("42")).priceCents, 1390);
    // Puts back the rows from initTestCase; later tests expect 13,50 for 42 and the promotion on
    // 44 at store 12.
    QCOMPARE(importStore(QStringLiteral("12"), "42;Café torrado;13,50;;;\n43;Chá mate 250g;3,20;;;\n44;Leite;5,00;4,00;"
                                                   + yesterday.toUtf8() + ';' + tomorrow.toUtf8() + "\n"),
             QString());
}

// Stores' imports at the same time (a head office's nightly run): none loses
// another's rows, and none leaves the next waiting.
void TestPrecosLoja::storesImportingAtOnceKeepEachOthersPrices()
{
    std::vector<std::unique_ptr<QProcess>> imports;
    for (int store = 30; store < 34; ++store) {
        const QByteArray rows = "42;Café torrado;" + QByteArray::number(store) + ",00;;;\n";
        const QString path = TestCluster::writeCsv(work.filePath(QStringLiteral("%1.csv").arg(store)), header.toUtf8() + rows);
        // QProcess can be neither copied nor moved, so the vector holds pointers and can grow
        // while the processes run.
        imports.push_back(std::make_unique<QProcess>());
        imports.back()->start(QStringLiteral(CATALOG_TOOL), {QStringLiteral("importar"), path, pg.url(QStringLiteral("postgres")),
                                                             QStringLiteral("--loja"), QString::number(store)});
    }
    // Waiting starts only after all the imports have been started; a wait inside the loop above
    // would run them one after another and test nothing about overlap.
    for (const auto &import : imports) {
        QVERIFY(import->waitForFinished(60000));
        QVERIFY2(import->exitCode() == 0, import->readAllStandardError().constData());
    }
    // Store 30 imported "30,00", which is 3000 cents, so the price expected is the store number
    // times 100.
    for (int store = 30; store < 34; ++store)
        QCOMPARE(find(QString::number(store), QStringLiteral("42")).priceCents, store * 100);
    QCOMPARE(find(QStringLiteral("12"), QStringLiteral("42")).priceCents, 1350);
}

void TestPrecosLoja::theToolShowsWhatAStoreShows()
{
    QProcess tool;
    tool.start(QStringLiteral(CATALOG_TOOL), {QStringLiteral("consultar"), pg.url(QStringLiteral("leitor")),
                                              QStringLiteral("42"), QStringLiteral("--loja"), QStringLiteral("7")});
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()), QStringLiteral("Café torrado\nR$ 16,00\n"));
    // The same QProcess can start again because the first run has finished. A store that is not a
    // plain code must be refused with exit code 2 and a message that names the option.
    tool.start(QStringLiteral(CATALOG_TOOL), {QStringLiteral("consultar"), pg.url(QStringLiteral("leitor")),
                                              QStringLiteral("42"), QStringLiteral("--loja"), QStringLiteral("7; DROP")});
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitCode(), 2);
    QVERIFY(QString::fromUtf8(tool.readAllStandardError()).contains(QStringLiteral("--loja")));
}

// A store's till export against the server's catalogue as that store's
// terminals read it: its own price, not the chain's.
void TestPrecosLoja::aStoresTillIsComparedWithItsOwnPrices()
{
    // The till's file has no header and only code, description and price.
    const QString till = TestCluster::writeCsv(work.filePath(QStringLiteral("pdv12.csv")), "42;Café torrado;13,50\n");
    QProcess tool;
    tool.start(QStringLiteral(CATALOG_TOOL), {QStringLiteral("comparar"), till, pg.url(QStringLiteral("leitor")),
                                              QStringLiteral("--loja"), QStringLiteral("12")});
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitCode(), 0);
    // The same file without --loja is held against the chain's 15,00, and the difference gives
    // exit code 1 instead of 0.
    tool.start(QStringLiteral(CATALOG_TOOL), {QStringLiteral("comparar"), till, pg.url(QStringLiteral("leitor"))});
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitCode(), 1); // the chain's price is not the store's
    const QString said = QString::fromUtf8(tool.readAllStandardOutput());
    // The columns are code, description, catalogue price, till price and catalogue minus till:
    // 15,00 - 13,50 = +1,50.
    QVERIFY2(said.startsWith(QStringLiteral("42; Café torrado; R$ 15,00; R$ 13,50; +R$ 1,50\n")), qPrintable(said));
}

// The store's copy holds what the store shows, not the chain's prices.
void TestPrecosLoja::aStoresLocalCopyKeepsItsPrices()
{
    const QString copy = work.filePath(QStringLiteral("copia.db"));
    {
        CopyKeeper keeper(pg.url(QStringLiteral("leitor")), copy, 200, QStringLiteral("12"));
        // wait() runs the event loop until the signal comes or ten seconds pass. The signal's
        // first argument is the problem's text, empty when the copy succeeded.
        QSignalSpy refreshed(&keeper, &CopyKeeper::refreshed);
        QVERIFY(refreshed.wait(10000));
        QCOMPARE(refreshed.first().first().toString(), QString());
    }
    // Opened once the keeper is gone, from the file alone and with no store named: the prices in
    // it are already store 12's.
    ProductCatalog fromCopy(copy);
    QCOMPARE(fromCopy.open(), QString());
    QCOMPARE(fromCopy.find(QStringLiteral("42")).priceCents, 1350);
    QCOMPARE(fromCopy.find(QStringLiteral("44")).priceCents, 400);
    QCOMPARE(fromCopy.find(QStringLiteral("44")).normalPriceCents.value_or(0), 500);
    // Store 12's row for 43 has no promotion, so the chain's must not turn up in the copy either.
    QCOMPARE(fromCopy.find(QStringLiteral("43")).normalPriceCents.value_or(0), 0);
}

// The file 7.csv is there from initTestCase, so the refusal is about the target, a local file with
// --loja. The tool must name the kind of address it wants and leave no catalogo.db behind.
void TestPrecosLoja::storePricesGoOnlyToAServer()
{
    QProcess tool;
    tool.start(QStringLiteral(CATALOG_TOOL), {QStringLiteral("importar"), work.filePath(QStringLiteral("7.csv")),
                                              work.filePath(QStringLiteral("catalogo.db")), QStringLiteral("--loja"),
                                              QStringLiteral("7")});
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitCode(), 2);
    QVERIFY(QString::fromUtf8(tool.readAllStandardError()).contains(QStringLiteral("postgresql://")));
    QVERIFY(!QFile::exists(work.filePath(QStringLiteral("catalogo.db"))));
}

// The head office's messages: a store's own row, else the row for every store.
void TestPrecosLoja::eachStoreReadsItsMessages()
{
    PgConnection admin(pg.params("postgres"));
    QVERIFY2(admin.open(5000), qPrintable(admin.error()));
    CatalogRows none;
    // Opens a new catalogue on each call, so every check sees the table as it is at that moment.
    // The result is nullopt when there is no message to show, and also when the catalogue does not
    // open.
    const auto messages = [this](const QString &store) {
        ProductCatalog catalog(pg.url(QStringLiteral("leitor")), nullptr, ScaleLabelLayout::standard(), store);
        return catalog.open().isEmpty() ? catalog.idleMessages() : std::nullopt;
    };
    QVERIFY(!messages(QStringLiteral("12"))); // no table: the window's own
    // Run one by one, so a failure shows its own error. The grant is needed because the new table
    // belongs to the admin user and the stores read as leitor.
    for (const char *statement : {"DROP TABLE IF EXISTS mensagens", "CREATE TABLE mensagens (loja TEXT, mensagem1 TEXT, mensagem2 TEXT)",
                                  "GRANT SELECT ON mensagens TO leitor",
                                  "INSERT INTO mensagens VALUES ('12', 'Loja Centro', 'Ofertas da semana')"})
        QVERIFY2(admin.run(QString::fromLatin1(statement), {}, none, 5000), qPrintable(admin.error()));
    QCOMPARE(messages(QStringLiteral("12")), (IdleMessages{QStringLiteral("Loja Centro"), QStringLiteral("Ofertas da semana")}));
    QVERIFY(!messages(QStringLiteral("7"))); // no row for it, none for every store
    // A NULL loja marks the row for every store. Store 7 now gets it, while store 12 keeps its
    // own.
    QVERIFY(admin.run(QStringLiteral("INSERT INTO mensagens VALUES (NULL, 'Bem-vindo', 'Rede Boa Compra')"), {}, none, 5000));
    QCOMPARE(messages(QStringLiteral("7")), (IdleMessages{QStringLiteral("Bem-vindo"), QStringLiteral("Rede Boa Compra")}));
    QCOMPARE(messages(QStringLiteral("12"))->first, QStringLiteral("Loja Centro"));
    // A row of any length reaches the store as what a display line holds.
    QVERIFY(admin.run(QStringLiteral("UPDATE mensagens SET mensagem2 = repeat('Oferta ', 20000)"), {}, none, 5000));
    // The update has no WHERE and gives both rows 140,000 characters (7 x 20,000); what comes back
    // is 20 characters, with no blank at the end.
    QCOMPARE(messages(QStringLiteral("12"))->second, QStringLiteral("Oferta Oferta Oferta"));
    // Leaves the cluster without the table, as the first check of this test expects to find it.
    QVERIFY(admin.run(QStringLiteral("DROP TABLE mensagens"), {}, none, 5000));
}

// Supplies main() with the application object that the signal wait needs. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestPrecosLoja)
#include "tst_precosloja.moc"
