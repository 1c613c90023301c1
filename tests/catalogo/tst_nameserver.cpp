#include "catalogo/catalogfile.h"
#include "catalogo/conexao/pgconnection.h"
#include "catalogo/copia/pricelookups.h"
#include "catalogo/consulta/productcatalog.h"
#include "catalogo/copia/copystamp.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <thread>

// A name server that takes the server's name and never answers (run by
// silent_nameserver.sh, which makes 127.0.0.2 the only one): the connection
// gives up at its deadline, and at once when the program leaves; a store
// with a local copy answers from it meanwhile, from the first lookup on.
class TestNameServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void checkGivesUpAtItsDeadline();
    void leavingStopsTheWaitAtOnce();
    void aLookupRightAfterTheStartAnswersFromTheCopy();

private:
    QUdpSocket silent;
};

void TestNameServer::initTestCase()
{
    QVERIFY2(silent.bind(QHostAddress(QStringLiteral("127.0.0.2")), 53), qPrintable(silent.errorString()));
}

void TestNameServer::checkGivesUpAtItsDeadline()
{
    ProductCatalog catalog(QStringLiteral("postgresql://loja@catalogo.lumicador.test/lumicador"));
    QElapsedTimer clock;
    clock.start();
    const CatalogCheck checked = catalog.check();
    QVERIFY2(clock.elapsed() <= ProductCatalog::CheckDeadlineMs + 300, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(checked.problem.contains(QStringLiteral("o servidor de nomes não achou catalogo.lumicador.test")),
             qPrintable(checked.problem));
    QVERIFY(checked.mayGetBetter); // served meanwhile, tried again later
    QVERIFY(silent.hasPendingDatagrams()); // it was asked
}

void TestNameServer::leavingStopsTheWaitAtOnce()
{
    std::atomic<bool> leaving = false;
    PgConnection connection({{"host", "outro.lumicador.test"}, {"dbname", "lumicador"}}, &leaving);
    QElapsedTimer clock;
    clock.start();
    std::thread sair([&leaving] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        leaving = true;
    });
    QVERIFY(!connection.open(10000));
    sair.join();
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
}

// Started as "Inicia" starts it (the catalogue described, then a code typed
// at once): the terminal is shown the copy's price, not "Preco indisponivel".
void TestNameServer::aLookupRightAfterTheStartAnswersFromTheCopy()
{
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("copia.db"));
    QCOMPARE(writeCatalogFile(copy, {{"42", "Chocolate", 1234}}), QString());
    QVERIFY((CopyStamp{QStringLiteral("1"), QDateTime::currentDateTimeUtc()}.writeFor(copy)));
    PriceLookups lookups(QStringLiteral("postgresql://loja@terceiro.lumicador.test/lumicador"),
                         ScaleLabelLayout::standard(), copy);
    std::optional<Lookup> shown;
    connect(&lookups, &PriceLookups::settled, this, [&shown](int, const QString &, const Lookup &lookup) { shown = lookup; });
    lookups.describe();
    for (int lookup = 0; lookup < 2; ++lookup) {
        shown.reset();
        lookups.ask(0, QStringLiteral("42"));
        QTRY_VERIFY_WITH_TIMEOUT((lookups.linesToShow(0), shown.has_value()), PriceLookups::GiveUpMs + 2000);
        QVERIFY2(shown->result == Lookup::Result::Found, qPrintable(shown->error));
        QCOMPARE(shown->priceCents, 1234);
    }
}

QTEST_GUILESS_MAIN(TestNameServer)
#include "tst_nameserver.moc"
