#include "catalogo/conexao/pgconnection.h"
#include "catalogo/consulta/productcatalog.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTest>
#include <QUdpSocket>

#include <thread>

// A name server that takes the server's name and never answers (run by
// silent_nameserver.sh, which makes 127.0.0.2 the only one): the connection
// gives up at its deadline, and at once when the program leaves.
class TestNameServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void checkGivesUpAtItsDeadline();
    void leavingStopsTheWaitAtOnce();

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

QTEST_GUILESS_MAIN(TestNameServer)
#include "tst_nameserver.moc"
