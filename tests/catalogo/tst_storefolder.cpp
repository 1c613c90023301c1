#include "catalogo/catalogfile.h"
#include "catalogo/consulta/productcatalog.h"
#include "catalogo/copia/copystamp.h"
#include "catalogo/copia/localcopy.h"
#include "harness/storefolder.h"

#include <QProcess>
#include <QTest>

#include <memory>

// The catalogue and the local copy in the folder a store's users share
// (/var/lib/lumicador as the package makes it): another member of the group
// can put files there before the store does, and those are never the store's
// prices, whoever later imports.
class TestStoreFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void plantsBesideTheLocalCopy_data();
    void plantsBesideTheLocalCopy();
    void aPlantedCatalogIsNeverRead();
    void aPlantedCatalogIsReplacedOnlyByRoot();
    void aPlantedJournalIsNamedAndNothingIsImportedBesideIt();

private:
    struct Run
    {
        int exitCode = -1;
        QString said;
    };
    // The catalogue tool importing the export fixture into `catalog`, as `user`.
    static Run importAs(uid_t user, const QString &catalog);
    static uid_t ownerOf(const QString &path);

    std::unique_ptr<StoreFolder> store;
};

void TestStoreFolder::init()
{
    if (!StoreFolder::canBeMade())
        QSKIP("only root can make a folder a group shares and give files to other users");
    store = std::make_unique<StoreFolder>();
    QVERIFY(store->share());
}

TestStoreFolder::Run TestStoreFolder::importAs(uid_t user, const QString &catalog)
{
    QStringList arguments{QStringLiteral(CATALOG_TOOL), QStringLiteral("importar"),
                          QStringLiteral(CSV_FIXTURES "/utf8-bom-crlf.csv"), catalog};
    if (user != 0)
        arguments = QStringList{QStringLiteral("--reuid=%1").arg(user), QStringLiteral("--regid=%1").arg(StoreFolder::Group),
                                QStringLiteral("--clear-groups"), QStringLiteral("--")}
                    + arguments;
    QProcess tool;
    tool.start(user != 0 ? QStringLiteral("setpriv") : arguments.takeFirst(), arguments);
    tool.waitForFinished(60000);
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError())};
}

uid_t TestStoreFolder::ownerOf(const QString &path)
{
    struct stat info{};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_uid : uid_t(-1);
}

void TestStoreFolder::plantsBesideTheLocalCopy_data()
{
    QTest::addColumn<QString>("plant");
    QTest::addColumn<QString>("refusal"); // empty: the copy may be kept there
    QTest::addColumn<bool>("dated");      // whether its stamp tells the copy's age
    QTest::newRow("the store's own copy") << "" << "" << true;
    QTest::newRow("a copy and stamp another member made first") << "member's copy" << "pertence a outro usuário (uid 4242)"
                                                                << false;
    QTest::newRow("a stamp from the future") << "stamp of 2099" << "" << false;
    QTest::newRow("another member's journal beside it") << "journal" << "copia.db-journal foi posto ao lado" << true;
}

void TestStoreFolder::plantsBesideTheLocalCopy()
{
    QFETCH(QString, plant);
    QFETCH(QString, refusal);
    QFETCH(bool, dated);
    const QString copy = store->filePath(QStringLiteral("copia.db"));
    QCOMPARE(writeCatalogFile(copy, {{"42", "Cafe (do outro)", 1}}), QString());
    const QDateTime checked = plant == u"stamp of 2099" ? QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC)
                                                        : QDateTime::currentDateTimeUtc();
    QVERIFY((CopyStamp{QStringLiteral("1"), checked}.writeFor(copy)));
    if (plant == u"member's copy")
        QVERIFY(store->giveTo(QStringLiteral("copia.db"), StoreFolder::Member)
                && store->giveTo(QStringLiteral("copia.db.versao"), StoreFolder::Member));
    if (plant == u"journal")
        QVERIFY(store->plant(QStringLiteral("copia.db-journal"), StoreFolder::Member));

    const QString problem = LocalCopy::folderProblem(copy);
    QVERIFY2(refusal.isEmpty() ? problem.isEmpty() : problem.contains(refusal), qPrintable(problem));
    QCOMPARE(CopyStamp::of(copy).checked.isValid(), dated);
}

// Read by the store's programs, a catalogue another member made is refused
// with its owner named; so it is by the setup check, which opens it the same way.
void TestStoreFolder::aPlantedCatalogIsNeverRead()
{
    const QString catalog = store->filePath(QStringLiteral("produtos.db"));
    QCOMPARE(writeCatalogFile(catalog, {{"42", "Cafe (do outro)", 1}}), QString());
    QVERIFY(store->giveTo(QStringLiteral("produtos.db"), StoreFolder::Member));
    ProductCatalog reader(catalog);
    const QString problem = reader.open();
    QVERIFY2(problem.contains(QStringLiteral("pertence a outro usuário (uid 4242)")), qPrintable(problem));
    QCOMPARE(reader.find(QStringLiteral("42")).result, Lookup::Result::Unavailable);
    QVERIFY(!reader.check().problem.isEmpty());
}

// The store's user is told to have root remove it; root's import puts a
// catalogue of root's own in its place, which the store's user then reads.
void TestStoreFolder::aPlantedCatalogIsReplacedOnlyByRoot()
{
    const QString catalog = store->filePath(QStringLiteral("produtos.db"));
    QCOMPARE(writeCatalogFile(catalog, {{"42", "Cafe (do outro)", 1}}), QString());
    QVERIFY(store->giveTo(QStringLiteral("produtos.db"), StoreFolder::Member));

    const Run byStore = importAs(StoreFolder::StoreUser, catalog);
    QCOMPARE(byStore.exitCode, 2);
    QVERIFY2(byStore.said.contains(QStringLiteral("remova-o como root (sudo rm ") + catalog), qPrintable(byStore.said));
    QCOMPARE(ownerOf(catalog), StoreFolder::Member);

    const Run byRoot = importAs(0, catalog);
    QCOMPARE(byRoot.exitCode, 0);
    QCOMPARE(ownerOf(catalog), uid_t(0));
    struct stat info{};
    QCOMPARE(::stat(QFile::encodeName(catalog).constData(), &info), 0);
    QCOMPARE(info.st_gid, StoreFolder::Group);
    QCOMPARE(info.st_mode & 0777, mode_t(0640)); // the store's group reads it, nobody else
    ProductCatalog reader(catalog);
    QCOMPARE(reader.open(), QString());
    QCOMPARE(reader.find(QStringLiteral("42")).priceCents, 123456);

    // In a folder nobody else adds files to, root's import leaves it the store user's.
    QTemporaryDir own;
    const QString theirs = own.filePath(QStringLiteral("produtos.db"));
    QCOMPARE(writeCatalogFile(theirs, {{"42", "Antigo", 1}}), QString());
    QCOMPARE(::chown(QFile::encodeName(theirs).constData(), StoreFolder::StoreUser, StoreFolder::Group), 0);
    QCOMPARE(importAs(0, theirs).exitCode, 0);
    QCOMPARE(ownerOf(theirs), StoreFolder::StoreUser);
}

// SQLite would take another member's journal as a transaction to roll back:
// the catalogue beside it is not opened, nor is a new one imported there.
void TestStoreFolder::aPlantedJournalIsNamedAndNothingIsImportedBesideIt()
{
    const QString catalog = store->filePath(QStringLiteral("produtos.db"));
    QCOMPARE(writeCatalogFile(catalog, {{"42", "Cafe", 1299}}), QString());
    QVERIFY(store->plant(QStringLiteral("produtos.db-journal"), StoreFolder::Member, QByteArray(512, '\0')));
    ProductCatalog reader(catalog);
    const QString problem = reader.open();
    QVERIFY2(problem.contains(catalog + QStringLiteral("-journal foi posto ao lado")), qPrintable(problem));
    const Run run = importAs(0, catalog);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.said.contains(QStringLiteral("-journal foi posto ao lado")), qPrintable(run.said));
    QCOMPARE(ProductCatalog(catalog).find(QStringLiteral("42")).result, Lookup::Result::Unavailable);
}

QTEST_GUILESS_MAIN(TestStoreFolder)
#include "tst_storefolder.moc"
