#include "catalogo/comparacao/tillcomparison.h"
#include "catalogo/importacao/importer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The terminals' prices against the till's export, as a store compares them
// each day: what differs at the moment asked, worst first, and what the
// terminals lack.
class TestComparacao : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void differencesAtAMoment_data();
    void differencesAtAMoment();
    void weightLabelsAsTheTillRoundsThem_data();
    void weightLabelsAsTheTillRoundsThem();
    void aTillExportInWindows1252WithCrlf();
    void theToolSaysWhatDiffersAndExitsByIt();

private:
    QString write(const char *name, const QByteArray &contents) const;

    QTemporaryDir folder;
    QString catalogue;
};

namespace {

const QByteArray header = "codigo;descricao;preco;preco promocional;inicio promocao;fim promocao\n";

} // namespace

QString TestComparacao::write(const char *name, const QByteArray &contents) const
{
    const QString path = folder.filePath(QLatin1String(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        return {};
    return path;
}

// Café on promotion in the catalogue from the 10th to the 20th of December;
// Arroz at the same price as the till's; a weighed cheese at R$ 1,50 the kilo.
void TestComparacao::initTestCase()
{
    catalogue = folder.filePath(QStringLiteral("catalogo.db"));
    const QString csv = write("catalogo.csv", header
                                                  + "42;Cafe;12,90;9,90;2026-12-10;2026-12-20\n"
                                                    "43;Arroz;5,00;;;\n"
                                                    "44;Feijao;8,00;;;\n"
                                                    "2;Queijo prato;1,50;;;\n");
    QVERIFY(importCatalog(csv, catalogue, false).written);
}

void TestComparacao::differencesAtAMoment_data()
{
    QTest::addColumn<QByteArray>("till");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QStringList>("differing"); // "code terminal till", worst first
    QTest::addColumn<QStringList>("onlyInTill");
    const QDate before(2026, 12, 9), first(2026, 12, 10), last(2026, 12, 20), after(2026, 12, 21);
    const QByteArray same = "42;Cafe;12,90;9,90;2026-12-10;2026-12-20\n43;Arroz;5,00;;;\n44;Feijao;8,00;;;\n";
    QTest::newRow("agree, before the promotion") << same << before << QStringList{} << QStringList{};
    QTest::newRow("agree, on its first day") << same << first << QStringList{} << QStringList{};
    QTest::newRow("agree, on its last day") << same << last << QStringList{} << QStringList{};
    QTest::newRow("a price differing, the worst first")
        << QByteArray("43;Arroz;4,50;;;\n44;Feijao;9,99;;;\n") << before << QStringList{"44 800 999", "43 500 450"}
        << QStringList{};
    const QByteArray tillWithout = "42;Cafe;12,90;;;\n";
    QTest::newRow("the catalogue's promotion, the till without, first day") << tillWithout << first
                                                                           << QStringList{"42 990 1290"} << QStringList{};
    QTest::newRow("the catalogue's promotion, the till without, last day") << tillWithout << last
                                                                          << QStringList{"42 990 1290"} << QStringList{};
    QTest::newRow("the catalogue's promotion, the till without, the day after") << tillWithout << after << QStringList{}
                                                                               << QStringList{};
    const QByteArray tillOnly = "43;Arroz;5,00;4,00;2026-12-10;2026-12-20\n";
    QTest::newRow("the till's promotion, the catalogue without, first day") << tillOnly << first
                                                                           << QStringList{"43 500 400"} << QStringList{};
    QTest::newRow("the till's promotion, the catalogue without, the day after") << tillOnly << after << QStringList{}
                                                                               << QStringList{};
    QTest::newRow("a code only in the till") << QByteArray("7891000100110;Novo;3,00;;;\n") << before << QStringList{}
                                             << QStringList{"7891000100110"};
}

void TestComparacao::differencesAtAMoment()
{
    QFETCH(QByteArray, till);
    QFETCH(QDate, day);
    QFETCH(QStringList, differing);
    QFETCH(QStringList, onlyInTill);
    const TillComparison compared = compareWithTill(write("pdv.csv", header + till), catalogue, {},
                                                    ScaleLabelLayout::standard(), QDateTime(day, QTime(10, 0)));
    QCOMPARE(compared.error, QString());
    QStringList said, missing;
    for (const TillComparison::Code &code : compared.differing)
        said << QStringLiteral("%1 %2 %3").arg(code.code).arg(*code.terminalCents).arg(code.tillCents);
    for (const TillComparison::Code &code : compared.onlyInTill)
        missing << code.code;
    QCOMPARE(said, differing);
    QCOMPARE(missing, onlyInTill);
    QCOMPARE(compared.agree(), differing.isEmpty() && onlyInTill.isEmpty());
    QCOMPARE(compared.compared, qint64(till.count('\n')));
}

// A label of 0,333 kg of the cheese, which the till charged 49 centavos
// (it cuts): the same under truncar, one centavo off under the default.
void TestComparacao::weightLabelsAsTheTillRoundsThem_data()
{
    QTest::addColumn<ScaleLabelLayout::Rounding>("rounding");
    QTest::addColumn<bool>("agree");
    QTest::newRow("rounded half up: 50 on the terminal") << ScaleLabelLayout::Rounding::HalfUp << false;
    QTest::newRow("cut, as the till") << ScaleLabelLayout::Rounding::Down << true;
}

void TestComparacao::weightLabelsAsTheTillRoundsThem()
{
    QFETCH(ScaleLabelLayout::Rounding, rounding);
    QFETCH(bool, agree);
    QString problem;
    std::optional<ScaleLabelLayout> labels = ScaleLabelLayout::parse(QStringLiteral("20CCCCCPPPPPD"), problem);
    QVERIFY(labels);
    labels->setRounding(rounding);
    const TillComparison compared = compareWithTill(write("balanca.csv", header + "2000002003335;Queijo 0,333kg;0,49;;;\n"),
                                                    catalogue, {}, labels, QDateTime(QDate(2026, 12, 9), QTime(10, 0)));
    QCOMPARE(compared.error, QString());
    QCOMPARE(compared.agree(), agree);
    if (!agree)
        QCOMPARE(compared.differing.front().difference(), qint64(1));
}

void TestComparacao::aTillExportInWindows1252WithCrlf()
{
    const QByteArray till = "codigo;descri\xe7\xe3o;pre\xe7o\r\n43;Arroz agulhinha;5,50\r\n44;Feij\xe3o;8,00\r\n";
    const TillComparison compared = compareWithTill(write("pdv1252.csv", till), catalogue, {},
                                                    ScaleLabelLayout::standard(), QDateTime::currentDateTime());
    QCOMPARE(compared.error, QString());
    QCOMPARE(compared.compared, qint64(2));
    QCOMPARE(compared.differing.size(), std::size_t(1));
    QCOMPARE(compared.differing.front().description, QStringLiteral("Arroz agulhinha"));
    QVERIFY2(compared.text().startsWith(QStringLiteral("43; Arroz agulhinha; R$ 5,00; R$ 5,50; -R$ 0,50\n")),
             qPrintable(compared.text()));
}

void TestComparacao::theToolSaysWhatDiffersAndExitsByIt()
{
    const auto run = [this](const QStringList &arguments, QString &out) {
        QProcess tool;
        tool.start(QStringLiteral(CATALOG_TOOL), QStringList{QStringLiteral("comparar")} + arguments);
        tool.waitForFinished(60000);
        out = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        return tool.exitCode();
    };
    QString out;
    const QString agreeing = write("igual.csv", "43;Arroz;5,00\n44;Feijao;8,00\n");
    QCOMPARE(run({agreeing, catalogue}, out), 0);
    QVERIFY2(out.contains(QStringLiteral("Do caixa, 2 códigos comparados: 0 com outro preço no terminal")), qPrintable(out));
    QCOMPARE(run({write("diferente.csv", "44;Feijao \"extra\";9,00\n"), catalogue, QStringLiteral("--csv")}, out), 1);
    QCOMPARE(out, QStringLiteral("codigo;descricao;terminal;caixa;diferenca\n44;\"Feijao \"\"extra\"\"\";8,00;9,00;-1,00\n"));
    QCOMPARE(run({agreeing, catalogue, QStringLiteral("--em"), QStringLiteral("31/13/2026")}, out), 2);
    QVERIFY2(out.contains(QStringLiteral("--em")), qPrintable(out));
    QCOMPARE(run({agreeing, catalogue, QStringLiteral("--em"), QStringLiteral("2026-12-15"), QStringLiteral("10:30")}, out), 0);
    QCOMPARE(run({folder.filePath(QStringLiteral("nao-existe.csv")), catalogue}, out), 2);
}

QTEST_GUILESS_MAIN(TestComparacao)
#include "tst_comparacao.moc"
