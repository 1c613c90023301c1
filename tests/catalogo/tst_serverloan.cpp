#include "catalogo/conexao/pgconnection.h"
#include "catalogo/copia/serverloan.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

// The lookups' connection lent to another thread between two lookups: a
// lender of the tests' own on a thread with an event loop, as the lookups'
// worker is, which may be busy with a "lookup" when asked.
class TestServerLoan : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theConnectionIsLentBetweenLookups();
    void aBusyLenderLeavesTheBorrowerToGoOn();
    void aLenderGoneLendsNothing();

private:
    // Keeps the lender's thread busy for `ms`, as a slow lookup would.
    void lookUpFor(int ms);

    ServerLoan loan;
    PgConnection connection{PgParams{}};
    QThread lenderThread;
    QObject *lender = nullptr;
    std::atomic<bool> leaving = false;
    std::atomic<bool> lentBack = false; // the lender went on after the loan
};

void TestServerLoan::init()
{
    lender = new QObject;
    lender->moveToThread(&lenderThread);
    connect(&lenderThread, &QThread::finished, lender, &QObject::deleteLater);
    lenderThread.start();
    lentBack = false;
    loan.setDoor([this] {
        QMetaObject::invokeMethod(
            lender,
            [this] {
                loan.lend(&connection);
                lentBack = true;
            },
            Qt::QueuedConnection);
    });
}

void TestServerLoan::cleanup()
{
    loan.setDoor({});
    lenderThread.quit();
    lenderThread.wait();
}

void TestServerLoan::lookUpFor(int ms)
{
    QMetaObject::invokeMethod(lender, [ms] { QThread::msleep(static_cast<unsigned long>(ms)); }, Qt::QueuedConnection);
}

// The borrower has the lender's own connection, and the lender waits for it
// back before its next lookup.
void TestServerLoan::theConnectionIsLentBetweenLookups()
{
    lookUpFor(200);
    PgConnection *borrowed = nullptr;
    bool lenderWaited = false;
    QVERIFY(loan.borrow(
        [&](PgConnection *server) {
            borrowed = server;
            QThread::msleep(100);
            lenderWaited = !lentBack;
        },
        5000, leaving));
    QCOMPARE(borrowed, &connection);
    QVERIFY(lenderWaited);
    QTRY_VERIFY(lentBack);
    QVERIFY(loan.borrow([](PgConnection *) { }, 5000, leaving)); // and again
}

// A lookup longer than the borrower waits: it goes on without the
// connection, and the request it left behind holds the lender up no more.
void TestServerLoan::aBusyLenderLeavesTheBorrowerToGoOn()
{
    lookUpFor(1500);
    QElapsedTimer waited;
    waited.start();
    bool used = false;
    QVERIFY(!loan.borrow([&](PgConnection *) { used = true; }, 300, leaving));
    QVERIFY(!used);
    QVERIFY(waited.elapsed() < 1500);
    QTRY_VERIFY_WITH_TIMEOUT(lentBack, 5000); // the old request, answered at once
    QVERIFY(loan.borrow([&](PgConnection *) { used = true; }, 5000, leaving));
    QVERIFY(used);
}

// The lookups ended (their door shut), before or while a borrower waits:
// nothing is lent, and the borrower does not wait out its time.
void TestServerLoan::aLenderGoneLendsNothing()
{
    lookUpFor(1500);
    QElapsedTimer waited;
    waited.start();
    QTimer::singleShot(200, this, [this] { loan.setDoor({}); });
    std::atomic<bool> gone = false;
    std::thread borrower([&] { gone = !loan.borrow([](PgConnection *) { }, 10000, leaving); });
    QTRY_VERIFY_WITH_TIMEOUT(gone, 1000);
    borrower.join();
    QVERIFY(!loan.borrow([](PgConnection *) { }, 10000, leaving));
    QVERIFY(waited.elapsed() < 1000);
}

QTEST_GUILESS_MAIN(TestServerLoan)
#include "tst_serverloan.moc"
