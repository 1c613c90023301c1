#include "catalogo/conexao/catalogsource.h"

#include <QTest>

// Where a catalogue URL leads: each field to its own libpq keyword, and
// nothing a URL can carry changes which server, database or password is used.
class TestCatalogSource : public QObject
{
    Q_OBJECT

private slots:
    void acceptedUrls_data();
    void acceptedUrls();
    void hostileUrls_data();
    void hostileUrls();
};

namespace {

QString joined(const PgParams &params)
{
    QStringList pairs;
    for (const auto &[key, value] : params)
        pairs << QString::fromUtf8(key + '=' + value);
    return pairs.join(u'|');
}

} // namespace

void TestCatalogSource::acceptedUrls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("shown");
    QTest::newRow("host, port, user, TLS")
        << "postgresql://loja@precos.exemplo.com.br:6432/lumicador?sslmode=verify-full&sslrootcert=/etc/lumicador/ca.crt"
        << "host=precos.exemplo.com.br|port=6432|user=loja|sslmode=verify-full|sslrootcert=/etc/lumicador/ca.crt|"
           "dbname=lumicador"
        << "postgresql://loja@precos.exemplo.com.br:6432/lumicador?sslmode=verify-full&sslrootcert=/etc/lumicador/ca.crt";
    QTest::newRow("a socket folder, the query's user over the URL's")
        << "postgresql://outro@/lumicador?host=/run/postgresql&user=loja"
        << "host=/run/postgresql|user=loja|dbname=lumicador"
        << "postgresql://outro@/lumicador?host=/run/postgresql&user=loja";
    QTest::newRow("a Windows path, as written")
        << "postgresql://loja@precos.exemplo.com.br:6432/lumicador?sslmode=verify-full&sslrootcert=C:\\Lumicador\\ca.crt"
        << "host=precos.exemplo.com.br|port=6432|user=loja|sslmode=verify-full|sslrootcert=C:\\Lumicador\\ca.crt|"
           "dbname=lumicador"
        << "postgresql://loja@precos.exemplo.com.br:6432/lumicador?sslmode=verify-full&sslrootcert=C:%5CLumicador%5Cca.crt";
    QTest::newRow("blanks and signs stay in their value")
        << "postgresql:///lojas%20sul?host=/tmp/a%20b%3Dc"
        << "host=/tmp/a b=c|dbname=lojas sul"
        << "postgresql:///lojas sul?host=/tmp/a b%3Dc";
}

void TestCatalogSource::acceptedUrls()
{
    QFETCH(QString, url);
    QFETCH(QString, params);
    QFETCH(QString, shown);
    const CatalogSource source = CatalogSource::parse(url);
    QCOMPARE(source.error, QString());
    QCOMPARE(source.kind, CatalogSource::Kind::PostgreSQL);
    QCOMPARE(joined(source.params), params);
    QCOMPARE(source.shown, shown);
}

// Each is refused before any connection, with a message that names what is
// wrong and never shows a password.
void TestCatalogSource::hostileUrls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("said");
    const QString host = QStringLiteral("postgresql://loja@precos.exemplo.com.br/lumicador");
    QTest::newRow("password in the user part") << "postgresql://loja:S3cretPW@precos.exemplo.com.br/lumicador" << "senha";
    QTest::newRow("password in the query") << host + "?password=S3cretPW" << "senha";
    QTest::newRow("password in capitals") << host + "?PASSWORD=S3cretPW" << "senha";
    QTest::newRow("password's name percent-encoded") << host + "?pass%77ord=S3cretPW" << "senha";
    QTest::newRow("password pasted into sslmode") << host + "?sslmode=disable%20password=S3cretPW" << "senha";
    QTest::newRow("password after a semicolon") << host + "?sslmode=disable;password=S3cretPW" << "senha";
    QTest::newRow("password in the database name") << "postgresql://h/x%20password=S3cretPW" << "senha";
    QTest::newRow("password file") << host + "?passfile=/tmp/S3cretPW" << "senha";
    QTest::newRow("host pasted into sslmode") << host + "?sslmode=disable%20host=evil.example" << "sslmode";
    QTest::newRow("port with a host behind") << host + "?port=5432%20host=evil.example" << "porta";
    QTest::newRow("another database") << host + "?dbname=outro" << "\"dbname\"";
    QTest::newRow("a service file entry") << host + "?service=outro" << "\"service\"";
    QTest::newRow("server options") << host + "?options=-c%20statement_timeout=0" << "\"options\"";
    QTest::newRow("a host given twice") << host + "?host=a&host=evil.example" << "mais de uma vez";
    QTest::newRow("a line break in a value") << host + "?sslrootcert=/a%0Ab" << "controle";
    QTest::newRow("no URL at all, said in Portuguese") << "postgresql://loja@precos exemplo/lumicador"
                                                      << "não é uma URL válida: escreva-o como postgresql://";
    QTest::newRow("no database") << "postgresql://loja@precos.exemplo.com.br/?sslmode=require" << "banco de dados";
}

void TestCatalogSource::hostileUrls()
{
    QFETCH(QString, url);
    QFETCH(QString, said);
    const CatalogSource source = CatalogSource::parse(url);
    QVERIFY2(source.error.contains(said), qPrintable(source.error));
    QVERIFY2(!source.error.contains(QLatin1String("S3cretPW")), qPrintable(source.error));
    QVERIFY2(!source.shown.contains(QLatin1String("S3cretPW")), qPrintable(source.shown));
    QVERIFY2(!source.error.contains(QLatin1String("Invalid")), qPrintable(source.error)); // never the parser's words
    QVERIFY(source.params.empty());
}

QTEST_GUILESS_MAIN(TestCatalogSource)
#include "tst_catalogsource.moc"
