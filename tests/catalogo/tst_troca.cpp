#include "catalogo/catalogfile.h"
#include "catalogo/importacao/importer.h"
#include "catalogo/consulta/productcatalog.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

// An import that replaces the catalogue while the program looks codes up in
// it, on every platform (on Windows a file that is open cannot be renamed over).
class TestTroca : public QObject
{
    Q_OBJECT

private slots:
    void importReplacesTheCatalogInUse();
};

void TestTroca::importReplacesTheCatalogInUse()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("produtos.db"));
    QCOMPARE(writeCatalogFile(path, {{"10", "Cafe 500g", 1599}}), QString());
    ProductCatalog catalog(path);
    QCOMPARE(catalog.check().problem, QString());
    QCOMPARE(catalog.find(QStringLiteral("10")).priceCents, 1599);

    // Meanwhile another catalogue object looks the code up hundreds of times a
    // second, far more often than a store's terminals would.
    std::atomic<bool> stop = false;
    std::atomic<int> found = 0;
    std::thread looker([&] {
        ProductCatalog worker(path);
        while (!stop) {
            if (worker.find(QStringLiteral("10")).result == Lookup::Result::Found)
                ++found;
            QThread::msleep(1);
        }
    });
    QTRY_VERIFY(found > 20);

    const CheckedProducts products = checkProducts("10;Cafe 500g;17,99\n11;Cha 10 saches;4,50\n");
    const QString error = writeCatalog(products.rows, path);
    const int foundBefore = found;
    QTRY_VERIFY(found > foundBefore + 20); // the looker goes on with the new file
    stop = true;
    looker.join();
    QCOMPARE(error, QString());

    QTest::qWait(ProductCatalog::IdentityCheckIntervalMs); // the file is looked at once a second at most
    QCOMPARE(catalog.find(QStringLiteral("10")).priceCents, 1799);
    QCOMPARE(catalog.find(QStringLiteral("11")).description, QStringLiteral("Cha 10 saches"));
}

QTEST_GUILESS_MAIN(TestTroca)
#include "tst_troca.moc"
