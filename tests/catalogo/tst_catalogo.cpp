#include "catalogfile.h"
#include "catalogo/formato.h"
#include "catalogo/productcatalog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// The catalogue itself: prices and codes as the terminal shows them, the check
// at start, and lookups in a real SQLite file.
class TestCatalogo : public QObject
{
    Q_OBJECT

private slots:
    void pricesInBrazilianFormat_data();
    void pricesInBrazilianFormat();
    void codesCompareAsNumbers_data();
    void codesCompareAsNumbers();
    void unusableCatalogueIsNamedWithWhatIsWrong_data();
    void unusableCatalogueIsNamedWithWhatIsWrong();
    void linesForEachAnswer_data();
    void linesForEachAnswer();
    void replacedFileIsReadFromTheNextLookup();
    void removedFileIsUnavailableUntilItComesBack();

private:
    QTemporaryDir folder;
};

void TestCatalogo::pricesInBrazilianFormat_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("shown");
    QTest::newRow("zero") << qint64(0) << "R$ 0,00";
    QTest::newRow("five cents") << qint64(5) << "R$ 0,05";
    QTest::newRow("twelve ninety") << qint64(1290) << "R$ 12,90";
    QTest::newRow("999,99") << qint64(99999) << "R$ 999,99";
    QTest::newRow("thousands dot") << qint64(123456) << "R$ 1.234,56";
    QTest::newRow("a million") << qint64(100000000) << "R$ 1.000.000,00";
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "R$ 92.233.720.368.547.758,07";
}

void TestCatalogo::pricesInBrazilianFormat()
{
    QFETCH(qint64, cents);
    QFETCH(QString, shown);
    QCOMPARE(formattedPrice(cents), shown);
}

void TestCatalogo::codesCompareAsNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("plain") << "7891234567890" << "7891234567890";
    QTest::newRow("leading zero") << "07891234567890" << "7891234567890";
    QTest::newRow("all zeros") << "00000000000000" << "0";
    QTest::newRow("one digit") << "5" << "5";
    QTest::newRow("fifteen digits") << "123456789012345" << "";
    QTest::newRow("empty entry") << "" << "";
    QTest::newRow("slash typed") << "12/34" << "";
    QTest::newRow("clear key entry") << QString(QChar(127)) << "";
    QTest::newRow("other digits") << "١٢٣" << "";
}

void TestCatalogo::codesCompareAsNumbers()
{
    QFETCH(QString, typed);
    QFETCH(QString, normalized);
    QCOMPARE(normalizedCode(typed), normalized);
}

void TestCatalogo::unusableCatalogueIsNamedWithWhatIsWrong_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("complaint");
    QTest::newRow("missing") << "missing" << "não existe";
    QTest::newRow("not SQLite") << "text" << "não é um banco de dados SQLite";
    QTest::newRow("no table produtos") << "other table" << "não tem a tabela produtos";
    QTest::newRow("a column missing") << "no price" << "não tem a coluna preco_centavos";
    QTest::newRow("unreadable") << "unreadable" << "sem permissão de leitura";
    QTest::newRow("a folder") << "folder" << "não existe";
}

void TestCatalogo::unusableCatalogueIsNamedWithWhatIsWrong()
{
    QFETCH(QString, kind);
    QFETCH(QString, complaint);
    const QString path = folder.filePath(kind + QStringLiteral(".db"));
    if (kind == u"text") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("codigo;descricao;preco\n1;Arroz;12,90\n");
    } else if (kind == u"other table") {
        QCOMPARE(writeCatalogFile(path, {}, QStringLiteral("CREATE TABLE produtos_velhos (codigo TEXT)")), QString());
    } else if (kind == u"no price") {
        QCOMPARE(writeCatalogFile(path, {}, QStringLiteral("CREATE TABLE produtos (codigo TEXT, descricao TEXT)")), QString());
    } else if (kind == u"unreadable") {
        if (::getuid() == 0)
            QSKIP("root reads every file");
        QCOMPARE(writeCatalogFile(path, {}), QString());
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkdir(path));
    }

    ProductCatalog catalog(path);
    const QString problem = catalog.open();
    QVERIFY2(problem.contains(path) && problem.contains(complaint), qPrintable(problem));
    QCOMPARE(catalog.find(QStringLiteral("1")).result, Lookup::Result::Unavailable);
}

void TestCatalogo::linesForEachAnswer_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");
    QTest::newRow("found") << "7891234567890" << "Arroz Tipo 1 5kg" << "R$ 24,90";
    QTest::newRow("typed with a leading zero") << "07891234567890" << "Arroz Tipo 1 5kg" << "R$ 24,90";
    QTest::newRow("stored with leading zeros") << "42" << "Bala de goma" << "R$ 0,10";
    QTest::newRow("long description cut at 20") << "1" << "Biscoito recheado ch" << "R$ 1.234,56";
    QTest::newRow("not found") << "99" << "Cod:99" << "Nao cadastrado";
    QTest::newRow("not a code") << "1/2" << "Cod:1/2" << "Nao cadastrado";
    QTest::newRow("nothing typed") << "" << "Cod:" << "Nao cadastrado";
}

void TestCatalogo::linesForEachAnswer()
{
    QFETCH(QString, typed);
    QFETCH(QString, line1);
    QFETCH(QString, line2);
    const QString path = folder.filePath(QStringLiteral("produtos.db"));
    if (!QFile::exists(path)) {
        QCOMPARE(writeCatalogFile(path, {{"7891234567890", "Arroz Tipo 1 5kg", 2490},
                                         {"000042", "Bala de goma", 10},
                                         {"1", "Biscoito recheado chocolate 140g", 123456}}),
                 QString());
    }
    ProductCatalog catalog(path);
    QCOMPARE(catalog.open(), QString());
    const TerminalLines lines = linesFor(typed, catalog.find(typed));
    QCOMPARE(lines.line1, line1);
    QCOMPARE(lines.line2, line2);
}

// The importer replaces the file by renaming a new one over it.
void TestCatalogo::replacedFileIsReadFromTheNextLookup()
{
    const QString path = folder.filePath(QStringLiteral("trocado.db"));
    QCOMPARE(writeCatalogFile(path, {{"10", "Cafe 500g", 1599}}), QString());
    ProductCatalog catalog(path);
    QCOMPARE(catalog.open(), QString());
    QCOMPARE(catalog.find(QStringLiteral("10")).priceCents, 1599);

    const QString next = folder.filePath(QStringLiteral("trocado.db.novo"));
    QCOMPARE(writeCatalogFile(next, {{"10", "Cafe 500g", 1799}, {"11", "Cha 10 saches", 450}}), QString());
    QVERIFY(::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) == 0);
    QCOMPARE(catalog.find(QStringLiteral("10")).priceCents, 1799);
    QCOMPARE(catalog.find(QStringLiteral("11")).description, QStringLiteral("Cha 10 saches"));
}

void TestCatalogo::removedFileIsUnavailableUntilItComesBack()
{
    const QString path = folder.filePath(QStringLiteral("removido.db"));
    QCOMPARE(writeCatalogFile(path, {{"10", "Cafe 500g", 1599}}), QString());
    ProductCatalog catalog(path);
    QCOMPARE(catalog.open(), QString());
    QVERIFY(QFile::rename(path, path + QStringLiteral(".fora")));
    const Lookup gone = catalog.find(QStringLiteral("10"));
    QCOMPARE(gone.result, Lookup::Result::Unavailable);
    QVERIFY2(gone.error.contains(path), qPrintable(gone.error));
    QVERIFY(QFile::rename(path + QStringLiteral(".fora"), path));
    QCOMPARE(catalog.find(QStringLiteral("10")).result, Lookup::Result::Found);
}

QTEST_GUILESS_MAIN(TestCatalogo)
#include "tst_catalogo.moc"
