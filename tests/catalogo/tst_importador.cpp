/*
 * Tests the import of product exports into the SQLite catalogue at two levels. Some tests call the
 * parsing functions directly and compare the rows, problems and warnings they return; others run
 * the console program as a child process and judge it by exit code, printed text and the files
 * left on disk. A function ending in _data fills a table, and its namesake runs once for each row
 * of it. Most tests write into one shared temporary folder and tell their files apart by name,
 * while those that change folder permissions make a folder of their own. The program's exit codes
 * tell a whole import (0), refused data (1), a usage or file error (2), a code not found (3) and a
 * partial import (4) apart.
 */
#include "catalogo/catalogfile.h"
#include "catalogo/copia/copystamp.h"
#include "catalogo/copia/localcopy.h"
#include "catalogo/importacao/catalogreplace.h"
#include "catalogo/importacao/importer.h"
#include "catalogo/consulta/productcatalog.h"
#include "base/lockedfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

// The catalogue importer: what it reads, what it refuses, and how it replaces
// the catalogue, through its functions and through the console program.
class TestImportador : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these private slots through the meta-object and runs them in the order
    // declared, so a new test has to be listed here. A slot with a _data partner is run once per
    // table row, and the two names must match exactly but for the suffix.
    void pricesAsStoresWriteThem_data();
    void pricesAsStoresWriteThem();
    void readsEveryExportForm_data();
    void readsEveryExportForm();
    void headersThatNameTooLittle_data();
    void headersThatNameTooLittle();
    void swappedArgumentsAreAUsageError();
    void shortDescriptionsAndTheLongOnesWarnedOf();
    void spokenDescriptionsFromTheExport();
    void promotionsAndMeasuresFromTheExport();
    void optionalColumnsNeverCostTheRow_data();
    void optionalColumnsNeverCostTheRow();
    void aFirstLineIsAHeaderOnlyWithoutAPrice_data();
    void aFirstLineIsAHeaderOnlyWithoutAPrice();
    void pricesOnAConditionAsTheCatalogShowsThem();
    void contentsAsStoreSystemsWriteThem_data();
    void contentsAsStoreSystemsWriteThem();
    void warningsAreSaidByLine();
    void badRowsAreNamedByLine();
    void anyBadRowLeavesTheCatalogUntouched();
    void ignoringErrorsImportsTheGoodRows();
    void oneOfAThingIsSaidInTheSingular_data();
    void oneOfAThingIsSaidInTheSingular();
    void usageAndFileErrors_data();
    void usageAndFileErrors();
    void lookUpPrintsTheTerminalLines();
    void replaceWhileAReaderHoldsTheOldFileOpen();
    void importKilledHalfWayLeavesTheOldCatalog();
    void rowsAsTextForTheTerminalOnly_data();
    void rowsAsTextForTheTerminalOnly();
    void lineBreakInsideQuotesIsALineError();
    void utf8ExportWithStrayBytesIsReadAsUtf8();
    void exportReadInBlocks();
    void localCopyGoesOnlyWhereNobodyElseCanPutAFile_data();
    void localCopyGoesOnlyWhereNobodyElseCanPutAFile();
    void recordEndsFoundOnceByTheReadersRules_data();
    void recordEndsFoundOnceByTheReadersRules();
    void halfACharacterInUtf16IsRefusedByItsLine();
    void leftoversOfKilledImportsAreRemoved();
    void catalogBehindALinkIsReplacedThroughIt();
    void newCatalogKeepsOwnerGroupAndMode();
    void rootNeverHandsAnotherFileOver();
    void walCatalogInAFolderTheReaderCannotWrite();

private:
    // What one run of the console program left behind. The two streams are kept apart because some
    // tests require the summary on standard output and the line-by-line messages on standard
    // error.
    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    static Run tool(const QStringList &arguments);
    static QString fixture(const char *name);
    static QByteArray contents(const QString &path);
    // An export of the test's own, in its folder: its path, or empty when it
    // could not be written.
    QString exportIn(const QString &name, const QByteArray &bytes) const;

    // Shared by the test functions and kept until the test object goes, so files of earlier tests
    // are still there when later ones run. Tests that list the folder filter by their own
    // catalogue's name for that reason.
    QTemporaryDir folder;
};

// Runs the program to its end and collects what it printed, read as UTF-8. The arguments go to the
// process as a list with no shell between, so an empty string arrives as an argument of its own;
// the tests of an empty store code depend on that.
TestImportador::Run TestImportador::tool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(CATALOG_TOOL), arguments);
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// CSV_FIXTURES must be a macro holding a string literal, since it is joined to the slash at
// compile time.
QString TestImportador::fixture(const char *name)
{
    return QStringLiteral(CSV_FIXTURES "/") + QLatin1String(name);
}

// Gives the raw bytes, so two calls before and after an import show whether even one byte of a
// file changed. A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray TestImportador::contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing truncates, so a second call with the same name replaces the first export and
// returns the same path. The file is closed, and its buffer written out, when the function
// returns, before the program is started on it.
QString TestImportador::exportIn(const QString &name, const QByteArray &bytes) const
{
    QFile file(folder.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? file.fileName() : QString();
}

void TestImportador::pricesAsStoresWriteThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("cents"); // -1: refused
    QTest::newRow("decimal comma") << "12,90" << qint64(1290);
    QTest::newRow("decimal point") << "12.90" << qint64(1290);
    QTest::newRow("thousands dot, decimal comma") << "1.234,56" << qint64(123456);
    QTest::newRow("thousands comma, decimal point") << "1,234.56" << qint64(123456);
    QTest::newRow("currency sign") << "R$ 12,90" << qint64(1290);
    QTest::newRow("currency sign, no blank") << "R$12,90" << qint64(1290);
    QTest::newRow("whole number") << "12" << qint64(1200);
    QTest::newRow("one decimal") << "12,9" << qint64(1290);
    // A dot followed by exactly three digits groups thousands, so this is 1234 reais and 123400
    // cents, while 12.90 above has two digits after the dot and is read as a decimal point.
    QTest::newRow("a thousand with a dot") << "1.234" << qint64(123400);
    QTest::newRow("millions") << "1.234.567,89" << qint64(123456789);
    QTest::newRow("zero") << "0,00" << qint64(0);
    QTest::newRow("blanks around") << "  7,50 " << qint64(750);
    // The comma is not given the same reading as the dot: 1,234 could be a thousand or a price
    // with three decimals, and it is refused rather than guessed.
    QTest::newRow("three decimals") << "1,234" << qint64(-1);
    QTest::newRow("negative") << "-1,00" << qint64(-1);
    QTest::newRow("words") << "doze" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("misplaced thousands") << "12.34.5" << qint64(-1);
    QTest::newRow("two decimal commas") << "1,2,3" << qint64(-1);
    QTest::newRow("too large") << "999999999999999999999" << qint64(-1);
    // With its currency sign this price is 3 + 17 = 20 characters, the full width of a display
    // line. One cent more gives the next row, whose 18 characters would make 21, and that is
    // refused.
    QTest::newRow("the largest the price line shows") << "99.999.999.999,99" << qint64(9999999999999);
    QTest::newRow("wider than the price line") << "100.000.000.000,00" << qint64(-1);
}

void TestImportador::pricesAsStoresWriteThem()
{
    QFETCH(QString, text);
    QFETCH(qint64, cents);
    const std::optional<qint64> read = parsePriceCents(text.toUtf8());
    // A refusal comes back as an empty optional and is folded into -1. That value cannot be
    // mistaken for a price, because negative prices are themselves refused.
    QCOMPARE(read.value_or(-1), cents);
}

// The fixtures hold the same three products, with codes 17, 42 and 7891000100103, in different
// encodings and layouts. Only what differs between them has a column here; the price of the sugar
// is the same in all and is checked directly in the test.
void TestImportador::readsEveryExportForm_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sugar");  // description of 7891000100103
    QTest::addColumn<QString>("coffee"); // description of 42
    QTest::addColumn<qint64>("coffeeCents");
    QTest::addColumn<qint64>("breadCents");
    QTest::newRow("UTF-8 with BOM, CRLF, ';', header, quotes")
        << fixture("utf8-bom-crlf.csv") << "Açúcar refinado 1kg" << "Café; torrado \"extra forte\"" << qint64(123456)
        << qint64(1290);
    QTest::newRow("Windows-1252, ',', no header")
        << fixture("windows1252-comma.csv") << "Açúcar refinado 1kg" << "Café, torrado" << qint64(123456)
        << qint64(1200);
    // Found by name in any order, the cost price and other columns passed
    // over, codes padded with zeros to 18 digits.
    QTest::newRow("columns by name, codes of 18 digits")
        << fixture("named-columns.csv") << "Açúcar refinado 1kg" << "Café torrado" << qint64(123456) << qint64(1290);
    // A spreadsheet's "Unicode text": UTF-16 with its mark, tabs between fields.
    QTest::newRow("UTF-16, tabs, header") << fixture("utf16-tab-unicode-text.txt") << "Açúcar refinado 1kg"
                                          << "Café; torrado" << qint64(123456) << qint64(1290);
}

void TestImportador::headersThatNameTooLittle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");
    // The text has words that also name columns, but the line is still taken as a row. Without a
    // header three columns are expected, so the complaint is about the number of columns and not
    // about a missing column name.
    QTest::newRow("a product named so is no header") << "1;Produto sem preço\n" << "1: esperadas 3 colunas "
                                                                                 "(código, descrição, preço), há 2";
    QTest::newRow("no price") << "codigo;descricao;estoque\n1;Cafe;3\n"
                              << "1: o cabeçalho não tem coluna de preço (preço, preco, valor ou venda)";
    QTest::newRow("only a code") << "\nEAN;qtd\n1;3\n"
                                 << "2: o cabeçalho não tem coluna de descrição (descrição, descricao, produto ou "
                                    "nome); nem de preço (preço, preco, valor ou venda)";
    // Two columns that could both be the code are refused instead of the first one winning, and
    // the message quotes both headings as the export writes them.
    QTest::newRow("two codes") << "Código;EAN;Nome;Valor\n1;789;Cafe;3\n"
                               << "1: o cabeçalho tem duas colunas de código (código, codigo, cod, ean ou gtin): "
                                  "\"Código\" e \"EAN\"; deixe só uma";
    QTest::newRow("a row short of the named columns") << "nome;x;preco;codigo\nCafe;;3,00;1\nCha;;2,00\n"
                                                      << "3: a linha tem 3 colunas, e o cabeçalho pede ao menos 4";
}

void TestImportador::headersThatNameTooLittle()
{
    QFETCH(QString, text);
    QFETCH(QString, problem);
    const CheckedProducts checked = checkProducts(text.toUtf8());
    // Exactly one problem is expected even where rows follow a bad header: with no known columns
    // those rows are not judged, and the user is not flooded with errors that have the same cause.
    QCOMPARE(checked.problems.size(), std::size_t(1));
    QCOMPARE(QStringLiteral("%1: %2").arg(checked.problems[0].line).arg(checked.problems[0].reason), problem);
}

// A short description column goes into the catalogue; descriptions too wide
// for the display without one are counted and the first ones named.
void TestImportador::shortDescriptionsAndTheLongOnesWarnedOf()
{
    // Codes 2 and 4 are the ones to be warned of: they are too wide and their short description is
    // empty. Code 1 is wide too, but its short form has exactly 20 characters. Codes 5 and 6 come
    // down to 20 once their double blanks are squeezed, so the count must be 2.
    const QString csv = exportIn(QStringLiteral("reduzidas.csv"), "Código;Descrição;Descrição Reduzida;Preço\n"
               "1;Óleo de Soja Soya 900ml;Oleo Soja Soya 900ml;7,99\n"
               "2;Açúcar Refinado União 1kg;;4,59\n"
               "3;Sal 1kg;;2,99\n"
               "4;Vinagre de maçã orgânico 750ml;;9,50\n"
               // Wider only by blanks the display squeezes: 20 columns shown.
               "5;Feijao Carioca  Tipo1;;8,99\n"
               "6;Arroz  tipo  1  de  5 kg;;24,90\n");
    QVERIFY(!csv.isEmpty());
    const QString catalog = folder.filePath(QStringLiteral("reduzidas.db"));
    const Run run = tool({QStringLiteral("importar"), csv, catalog});
    // Wide descriptions are only a warning, so the import counts as whole and exits with 0.
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains(QStringLiteral("Aviso: 2 descrições de mais de 20 caracteres, sem descrição reduzida")),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("  linha 3: Açúcar Refinado União 1kg\n  linha 5: Vinagre de maçã orgânico 750ml\n")),
             qPrintable(run.err));
    // Code 1 must show the short column and not the full description. Code 2 has no short one and
    // is broken between words: "Açúcar Refinado União" would be 21 characters, so "União 1kg" goes
    // to a second screen, and the price is repeated there.
    QCOMPARE(tool({QStringLiteral("consultar"), catalog, QStringLiteral("1")}).out,
             QStringLiteral("Oleo Soja Soya 900ml\nR$ 7,99\n"));
    // Each further screen after a blank line.
    QCOMPARE(tool({QStringLiteral("consultar"), catalog, QStringLiteral("2")}).out,
             QStringLiteral("Açúcar Refinado\nR$ 4,59\n\nUnião 1kg\nR$ 4,59\n"));
}

// How the voice says a description, from its own column, to SQLite and into
// a control character's refusal like the description's.
void TestImportador::spokenDescriptionsFromTheExport()
{
    // The second product leaves the column empty, which must import without complaint and give an
    // empty spoken description, not a copy of the written one.
    const QString csv = exportIn(QStringLiteral("faladas.csv"), "Código;Descrição;Preço;Descrição Falada\n"
               "7891000100103;REFRIG COLA 2L PET;8,99;refrigerante de cola de dois litros\n"
               "2;SAL 1KG;2,99;\n");
    QVERIFY(!csv.isEmpty());
    const QString catalog = folder.filePath(QStringLiteral("faladas.db"));
    const Run run = tool({QStringLiteral("importar"), csv, catalog});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // No call to open() comes first: a lookup on a fresh ProductCatalog is enough to open the
    // file.
    ProductCatalog read(catalog);
    const Lookup cola = read.find(QStringLiteral("7891000100103"));
    QCOMPARE(cola.description, QStringLiteral("REFRIG COLA 2L PET"));
    QCOMPARE(cola.spokenDescription, QStringLiteral("refrigerante de cola de dois litros"));
    QCOMPARE(read.find(QStringLiteral("2")).spokenDescription, QString());

    // Writes over the first export under the same name; comparing with the old path checks both
    // that the write worked and that the commands below still point at it. The column is now
    // headed "Locução", another name for the spoken description, and holds an escape sequence.
    QCOMPARE(exportIn(QStringLiteral("faladas.csv"), "Código;Descrição;Preço;Locução\n1;SAL 1KG;2,99;sal\x1b[2J\n"), csv);
    const Run refused = tool({QStringLiteral("importar"), csv, catalog});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("linha 2: descrição com um caractere de controle (U+001b)")),
             qPrintable(refused.err));
}

// Promotions on their days only, and below the usual price; the price per
// unit of what a product holds.
void TestImportador::promotionsAndMeasuresFromTheExport()
{
    // Whether a promotion runs depends on the current day, so the export is built around it.
    // Coffee and soap run from yesterday to tomorrow, milk from tomorrow until five days from now.
    // Fixed dates would make the test fail as time passes.
    const QDate today = QDate::currentDate();
    const auto day = [&today](int offset) { return today.addDays(offset).toString(QStringLiteral("dd/MM/yyyy")); };
    const QString csv = exportIn(QStringLiteral("ofertas.csv"), QStringLiteral("Código;Descrição;Preço;Preço Promocional;Início Promoção;Fim Promoção;Unidade;Conteúdo\n"
                              "1;Café Pilão 500g;12,90;9,90;%1;%2;kg;0,5\n"
                              "2;Leite 1l;5,00;4,00;%2;%3;l;1\n"
                              "3;Sabão;10,00;12,00;%1;%2;;\n"
                              "4;Refrigerante 350ml;4,00;;;;ml;350\n")
                   .arg(day(-1), day(1), day(5))
                   .toUtf8());
    QVERIFY(!csv.isEmpty());
    const QString catalog = folder.filePath(QStringLiteral("ofertas.db"));
    const Run run = tool({QStringLiteral("importar"), csv, catalog});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));

    ProductCatalog reader(catalog);
    const Lookup coffee = reader.find(QStringLiteral("1"));
    // While the promotion runs, its price becomes the price of the lookup and the usual one moves
    // to normalPriceCents. The price per unit follows the price being charged: 9,90 for 0,5 kg is
    // 19,80 a kilo, not the 25,80 the usual price would give.
    QCOMPARE(coffee.priceCents, qint64(990));
    QCOMPARE(coffee.normalPriceCents, std::optional<qint64>(1290));
    QCOMPARE(coffee.offerUntil, today.addDays(1));
    QCOMPARE(coffee.unitPriceCents, std::optional<qint64>(1980));
    QCOMPARE(coffee.unit, QStringLiteral("kg"));
    const Lookup milk = reader.find(QStringLiteral("2")); // its promotion starts tomorrow; one litre is its price
    QCOMPARE(milk.priceCents, qint64(500));
    QVERIFY(!milk.normalPriceCents && !milk.unitPriceCents);
    QCOMPARE(reader.find(QStringLiteral("3")).priceCents, qint64(1000)); // a "promotion" above the price
    const Lookup soda = reader.find(QStringLiteral("4"));
    // The export gives millilitres but the unit price is told per litre: 400 cents for 350 ml is
    // 400 * 1000 / 350 = 1142.86, rounded to 1143.
    QCOMPARE(soda.unitPriceCents, std::optional<qint64>(1143));
    QCOMPARE(soda.unit, QStringLiteral("l"));
}

// Promotion days and units as store systems write them; what cannot be read
// there is left out of its row, with a warning naming the line, and the row
// (code, description, price) is imported all the same.
void TestImportador::optionalColumnsNeverCostTheRow_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("warning"); // empty: none
    QTest::addColumn<QDate>("lastDay");    // invalid: no promotion
    QTest::addColumn<QString>("unit");     // empty: not sold by measure
    QTest::newRow("ISO days") << "1;Cafe;12,90;9,90;2026-12-01;2026-12-10;;" << "" << QDate(2026, 12, 10) << "";
    // Days come before months, with or without leading zeros, so 9/1/2027 is the ninth of January.
    QTest::newRow("d/m/yyyy") << "1;Cafe;12,90;9,90;1/12/2026;9/1/2027;;" << "" << QDate(2027, 1, 9) << "";
    QTest::newRow("dd/mm/yy") << "1;Cafe;12,90;9,90;01/12/26;10/12/26;;" << "" << QDate(2026, 12, 10) << "";
    // A zero with no days is how an export may say "no promotion", so it is passed over silently.
    // A real price without days, further down, is warned of, because there a promotion was meant
    // and is lost.
    QTest::newRow("a promotional price of zero") << "1;Cafe;12,90;0,00;;;;" << "" << QDate() << "";
    QTest::newRow("KG in capitals") << "1;Cafe;12,90;;;;KG;0,5" << "" << QDate() << "kg";
    // Millilitres are kept under the unit of sale, so the row ends up with "l".
    QTest::newRow("ML") << "1;Refri;4,00;;;;ML;350" << "" << QDate() << "l";
    QTest::newRow("UN") << "1;Sabao;2,00;;;;UN;" << "" << QDate() << "un";
    // A pack, box or dozen is a known word but no measure to compare prices by. Such a row keeps
    // an empty unit and brings no warning, unlike an unknown word such as "saco".
    QTest::newRow("PCT, a pack") << "1;Biscoito;3,00;;;;PCT;6" << "" << QDate() << "";
    QTest::newRow("CX, a box") << "1;Leite;60,00;;;;CX;12" << "" << QDate() << "";
    QTest::newRow("FD, DZ, PC too") << "1;Ovos;9,00;;;;DZ;" << "" << QDate() << "";
    QTest::newRow("a promotion without its last day")
        << "1;Cafe;12,90;9,90;01/12/2026;;;" << "promoção deixada de fora: a promoção precisa do primeiro e do último dia"
        << QDate() << "";
    QTest::newRow("a promotion without days") << "1;Cafe;12,90;9,90;;;kg;1"
                                              << "promoção deixada de fora: a promoção precisa" << QDate() << "kg";
    // The text has the form of a date, but February has no day 31. It must be refused and not
    // rolled over into March.
    QTest::newRow("a day that does not exist") << "1;Cafe;12,90;9,90;31/02/2026;10/03/2026;;"
                                               << "promoção deixada de fora" << QDate() << "";
    QTest::newRow("a promotion that ends before it starts")
        << "1;Cafe;12,90;9,90;10/12/2026;01/12/2026;;"
        << "promoção deixada de fora: a promoção termina (01/12/2026) antes de começar" << QDate() << "";
    // The reverse of a price without days: both days are there but nothing to charge, so the empty
    // promotional price is quoted as the reason.
    QTest::newRow("a promotion without a price") << "1;Cafe;12,90;;01/12/2026;10/12/2026;;"
                                                 << "promoção deixada de fora: preço promocional \"\": vazio" << QDate()
                                                 << "";
    QTest::newRow("an unknown unit") << "1;Cafe;12,90;;;;saco;1"
                                     << "preço por unidade deixado de fora: unidade \"saco\"" << QDate() << "";
    QTest::newRow("a content of nothing") << "1;Cafe;12,90;;;;kg;0"
                                          << "preço por unidade deixado de fora: conteúdo \"0\" não é um número"
                                          << QDate() << "";
    QTest::newRow("a content that is no number") << "1;Cafe;12,90;;;;kg;meio"
                                                 << "preço por unidade deixado de fora: conteúdo \"meio\"" << QDate()
                                                 << "";
    QTest::newRow("a content without its unit") << "1;Cafe;12,90;;;;;500"
                                                << "preço por unidade deixado de fora: unidade \"\"" << QDate() << "";
    // Two faults in one row make one warning, with the reasons joined by a semicolon. That keeps
    // the warning count equal to the number of rows affected.
    QTest::newRow("both left out") << "1;Cafe;12,90;9,90;amanha;;caixa;1"
                                   << "promoção deixada de fora: a promoção precisa do primeiro e do último dia, como "
                                      "01/12/2026: \"amanha\" e \"\"; preço por unidade deixado de fora: unidade \"caixa\""
                                   << QDate() << "";
}

void TestImportador::optionalColumnsNeverCostTheRow()
{
    QFETCH(QString, row);
    QFETCH(QString, warning);
    QFETCH(QDate, lastDay);
    QFETCH(QString, unit);
    const CheckedProducts checked = checkProducts(
        (QStringLiteral("codigo;descricao;preco;preco promocional;inicio promocao;fim promocao;unidade;conteudo\n") + row).toUtf8());
    // These two checks are the point of the table: whatever is wrong in the optional columns, the
    // row is kept and no problem is recorded, since a problem would stop the whole import.
    QCOMPARE(checked.problems.size(), std::size_t(0));
    QCOMPARE(checked.rows.size(), std::size_t(1));
    const ProductRow &product = checked.rows[0];
    // An absent promotion is turned into an invalid QDate, which is also how the table says "no
    // promotion".
    QCOMPARE(product.promotion ? product.promotion->lastDay : QDate(), lastDay);
    QCOMPARE(product.measure.unit, unit);
    if (warning.isEmpty()) {
        QCOMPARE(checked.warnings.count, std::size_t(0));
        return;
    }
    QCOMPARE(checked.warnings.count, std::size_t(1));
    QCOMPARE(checked.warnings.first[0].line, 2);
    // Only the start is compared, because several table rows give just the opening words of a
    // longer message.
    QVERIFY2(checked.warnings.first[0].reason.startsWith(warning), qPrintable(checked.warnings.first[0].reason));
}

// A content is read as a price is: "." groups thousands, "," marks the
// decimals; what could be read two ways is left out.
// An export without a header whose first row is bad: that row is refused as
// any other, never dropped as a header with the import called whole.
void TestImportador::aFirstLineIsAHeaderOnlyWithoutAPrice_data()
{
    QTest::addColumn<QString>("csv");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("refusedLine"); // 0: none
    QTest::newRow("a header") << "codigo;descricao;preco\n1;Cafe;10,00\n" << 1 << 0;
    // The headings are not the plain column names but longer phrases holding them, and the line
    // must still be known as a header, leaving one product.
    QTest::newRow("a header of other words") << "ean;nome do item;valor unitario\n1;Cafe;10,00\n" << 1 << 0;
    QTest::newRow("no header, a good first row") << "1;Cafe;10,00\n2;Cha;5,00\n" << 2 << 0;
    QTest::newRow("no header, a bad first row") << "ABC;Cafe;12,9x\n2;Cha;5,00\n" << 1 << 1;
}

void TestImportador::aFirstLineIsAHeaderOnlyWithoutAPrice()
{
    QFETCH(QString, csv);
    QFETCH(int, rows);
    QFETCH(int, refusedLine);
    const CheckedProducts checked = checkProducts(csv.toUtf8());
    QCOMPARE(int(checked.rows.size()), rows);
    // Lines are counted from 1, so 0 is free to mean that nothing was refused.
    QCOMPARE(checked.problems.empty() ? 0 : checked.problems.front().line, refusedLine);
}

// A price from some units up and the store card's, from the export's columns
// to what a lookup says: each only below the price everyone pays, one that
// cannot be read left out of its row, and said.
void TestImportador::pricesOnAConditionAsTheCatalogShowsThem()
{
    const QString csv = exportIn(QStringLiteral("condicoes.csv"), "codigo;descricao;preco;preco atacado;quantidade minima;preco cartao clube\n"
               "1;Oleo de soja;7,99;6,99;6;7,49\n"
               "2;Arroz;5,00;5,50;3;5,00\n"
               "3;Feijao;8,00;7,00;1;\n");
    QVERIFY(!csv.isEmpty());
    const QString catalog = folder.filePath(QStringLiteral("condicoes.db"));
    const Run run = tool({QStringLiteral("importar"), csv, catalog});
    // A condition left out is a warning about an optional column, so the import is still whole.
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains(QStringLiteral("linha 4: deixado de fora: preço por quantidade sem a quantidade mínima")),
             qPrintable(run.err));
    ProductCatalog reader(catalog);
    const Lookup oil = reader.find(QStringLiteral("1"));
    QCOMPARE(oil.priceCents, 799);
    // The fallback keeps an absent condition from being read through an empty optional; the test
    // then fails on the comparison.
    QCOMPARE(oil.quantityPrice.value_or(QuantityPrice{}).priceCents, 699);
    QCOMPARE(oil.quantityPrice.value_or(QuantityPrice{}).minimum, 6);
    QCOMPARE(oil.cardPriceCents.value_or(0), 749);
    const Lookup rice = reader.find(QStringLiteral("2")); // not below the price: no condition to show
    QVERIFY(!rice.quantityPrice && !rice.cardPriceCents);
    QVERIFY(!reader.find(QStringLiteral("3")).quantityPrice);
}

// The expected numbers are thousandths of the unit of sale, kilo or litre, whatever unit the
// export uses. So 500 g and 0,5 kg both give 500, and 1000 ml gives 1000.
void TestImportador::contentsAsStoreSystemsWriteThem_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("content");
    QTest::addColumn<qint64>("milli"); // of the unit of sale; -1: left out
    QTest::newRow("a thousand grams, with a dot") << "g" << "1.000" << qint64(1000);
    QTest::newRow("a thousand grams") << "g" << "1000" << qint64(1000);
    QTest::newRow("500 g") << "g" << "500" << qint64(500);
    QTest::newRow("half a kilo") << "kg" << "0,5" << qint64(500);
    QTest::newRow("a thousand, with a decimal") << "ml" << "1.000,0" << qint64(1000);
    // One digit after the dot cannot be a group of thousands, so the dot marks the decimals here:
    // 1.5 kg is 1500 thousandths.
    QTest::newRow("one and a half, with a point") << "kg" << "1.5" << qint64(1500);
    // Three decimals are refused in a price but welcome here, since a content is kept to the
    // thousandth. The four decimals two rows down are finer than that and are left out.
    QTest::newRow("three decimals") << "kg" << "1,234" << qint64(1234);
    // Three digits after the dot look like a thousands group, but no number is grouped behind a
    // leading zero. Reading it either way could put the unit price wrong a thousandfold, so the
    // measure is dropped.
    QTest::newRow("0.500: half, or five hundred?") << "kg" << "0.500" << qint64(-1);
    QTest::newRow("four decimals") << "kg" << "1,2345" << qint64(-1);
    QTest::newRow("negative") << "kg" << "-1" << qint64(-1);
}

void TestImportador::contentsAsStoreSystemsWriteThem()
{
    QFETCH(QString, unit);
    QFETCH(QString, content);
    QFETCH(qint64, milli);
    // The last row has no line break after it and must be read all the same, as exports often end
    // that way.
    const CheckedProducts checked = checkProducts(
        QStringLiteral("codigo;descricao;preco;unidade;conteudo\n1;Cafe em po;10,00;%1;%2").arg(unit, content).toUtf8());
    QCOMPARE(checked.rows.size(), std::size_t(1));
    // A measure that was left out shows as an empty unit, so contentMilli is only looked at when
    // there is a unit. The row itself must be there in either case.
    QCOMPARE(checked.rows[0].measure.unit.isEmpty() ? qint64(-1) : checked.rows[0].measure.contentMilli, milli);
    QCOMPARE(checked.warnings.count, std::size_t(milli < 0 ? 1 : 0));
}

// The tool says what it left out, by line, and imports the rows whole.
void TestImportador::warningsAreSaidByLine()
{
    const QString csv = exportIn(QStringLiteral("avisos.csv"), "codigo;descricao;preco;unidade;conteudo\n1;Cafe;12,90;kg;0,5\n2;Sabao;3,00;saco;1\n");
    QVERIFY(!csv.isEmpty());
    const Run run = tool({QStringLiteral("importar"), csv, folder.filePath(QStringLiteral("avisos.db"))});
    // Leaving an optional column out does not make the import partial: the exit code stays 0, and
    // the summary on standard output counts both products as imported.
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains(QStringLiteral("1 produto importado sem a promoção ou o preço por unidade"))
                 && run.err.contains(QStringLiteral("linha 3: preço por unidade deixado de fora: unidade \"saco\"")),
             qPrintable(run.err));
    QVERIFY2(run.out.startsWith(QStringLiteral("2 produtos importados, 0 linhas recusadas")), qPrintable(run.out));
}

// A SQLite file given as the export, an export given as the catalogue: a
// usage error before anything is read, and nothing replaced.
void TestImportador::swappedArgumentsAreAUsageError()
{
    const QString catalog = folder.filePath(QStringLiteral("trocado.db"));
    // The functions that write or open a catalogue return the error as text, so an empty string
    // means success throughout these tests.
    QCOMPARE(writeCatalogFile(catalog, {{"1", "Antigo", 100}}), QString());
    const QString csv = folder.filePath(QStringLiteral("trocado.csv"));
    QVERIFY(QFile::copy(fixture("utf8-bom-crlf.csv"), csv));
    const QByteArray before = contents(csv);

    // Here the catalogue stands where the export belongs. Were the order not noticed, the program
    // would go on to replace the user's only export with a database.
    const Run swapped = tool({QStringLiteral("importar"), catalog, csv});
    QCOMPARE(swapped.exitCode, 2);
    QVERIFY2(swapped.err.startsWith(catalog + QStringLiteral(" é um catálogo SQLite, não uma exportação de produtos.")),
             qPrintable(swapped.err));
    // A single line is expected: the program says which file is the wrong one and does not bury
    // that under its full usage text.
    QCOMPARE(swapped.err.count(u'\n'), 1);
    QCOMPARE(contents(csv), before);

    // Now the input is a proper export and only the target is wrong, so the check on the second
    // argument is tried by itself.
    const QString other = folder.filePath(QStringLiteral("outro.csv"));
    QVERIFY(QFile::copy(fixture("windows1252-comma.csv"), other));
    const Run overText = tool({QStringLiteral("importar"), other, csv});
    QCOMPARE(overText.exitCode, 2);
    QVERIFY2(overText.err.startsWith(csv + QStringLiteral(" não é um catálogo SQLite, e seria substituído.")),
             qPrintable(overText.err));
    QCOMPARE(contents(csv), before);
}

void TestImportador::readsEveryExportForm()
{
    QFETCH(QString, file);
    QFETCH(QString, sugar);
    QFETCH(QString, coffee);
    QFETCH(qint64, coffeeCents);
    QFETCH(qint64, breadCents);
    // decodeCsvText turns the bytes of any supported encoding into the UTF-8 that checkProducts
    // reads. Tests that build their text in memory and encode it as UTF-8 can leave the first step
    // out.
    const CheckedProducts checked = checkProducts(decodeCsvText(contents(file)));
    QCOMPARE(checked.problems.size(), std::size_t(0));
    QCOMPARE(checked.rows.size(), std::size_t(3));
    // Sorted by code, leading zeros gone.
    QCOMPARE(checked.rows[0].code, QStringLiteral("17"));
    QCOMPARE(checked.rows[0].priceCents, breadCents);
    QCOMPARE(checked.rows[1].code, QStringLiteral("42"));
    QCOMPARE(checked.rows[1].description, coffee);
    QCOMPARE(checked.rows[1].priceCents, coffeeCents);
    QCOMPARE(checked.rows[2].code, QStringLiteral("7891000100103"));
    QCOMPARE(checked.rows[2].description, sugar);
    QCOMPARE(checked.rows[2].priceCents, qint64(459));
}

void TestImportador::badRowsAreNamedByLine()
{
    const CheckedProducts checked = checkProducts(decodeCsvText(contents(fixture("bad-rows.csv"))));
    QStringList got;
    for (const RowProblem &problem : checked.problems)
        got << QStringLiteral("%1: %2").arg(problem.line).arg(problem.reason);
    // The problems come in line order and all in one pass, so a store can mend its export at once
    // instead of finding one fault per attempt. A conflicting code is told on the later line and
    // points back to the one that came first.
    const QStringList expected{
        QStringLiteral("3: código \"78910001001031234\" não tem de 1 a 14 dígitos (fora zeros à esquerda)"),
        QStringLiteral("4: código \"12a\" não tem de 1 a 14 dígitos (fora zeros à esquerda)"),
        QStringLiteral("5: descrição vazia"),
        QStringLiteral("6: preço \"doze\": não é um número"),
        QStringLiteral("7: preço \"-1,00\": negativo"),
        QStringLiteral("8: preço \"1,234\": mais de dois decimais"),
        QStringLiteral("11: código 42 já está na linha 9, com outros dados"),
        QStringLiteral("12: a linha tem 2 colunas, e o cabeçalho pede ao menos 3"),
        QStringLiteral("14: preço \"0,00\": zero não é preço (um produto sem preço mostraria R$ 0,00)")};
    QCOMPARE(got, expected);
    QCOMPARE(checked.rows.size(), std::size_t(2)); // 42 once, the same row twice
}

void TestImportador::anyBadRowLeavesTheCatalogUntouched()
{
    const QString catalog = folder.filePath(QStringLiteral("intocado.db"));
    QCOMPARE(writeCatalogFile(catalog, {{"1", "Antigo", 100}}), QString());
    // The bytes are kept, not just the rows, so that even a catalogue rewritten with the same
    // content would be noticed.
    const QByteArray before = contents(catalog);

    const Run run = tool({QStringLiteral("importar"), fixture("bad-rows.csv"), catalog});
    QCOMPARE(run.exitCode, 1);
    // A line near the start and one near the end are looked for, to see that reporting did not
    // stop at the first bad row, along with the sentence that says nothing was changed.
    QVERIFY2(run.err.contains(QStringLiteral("linha 3: código")) && run.err.contains(QStringLiteral("linha 12:"))
                 && run.err.contains(QStringLiteral("não foi alterado")),
             qPrintable(run.err));
    QCOMPARE(contents(catalog), before);
    // The new catalogue is built in a file whose name starts with a dot, hence the hidden files in
    // the listing. Only the old catalogue may match; a second match would be a half-written file
    // left behind.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("intocado")).size(), 1);
}

void TestImportador::oneOfAThingIsSaidInTheSingular_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("said");
    QTest::newRow("refused") << QStringList{} << "1 linha com erro: o catálogo";
    QTest::newRow("imported") << QStringList{"--ignorar-erros"} << "1 produto importado, 1 linha recusada, em ";
}

void TestImportador::oneOfAThingIsSaidInTheSingular()
{
    QFETCH(QStringList, options);
    QFETCH(QString, said);
    // One good row and one bad one, so the same export gives "1 linha com erro" when it is refused
    // and "1 produto" with "1 linha" when errors are ignored. Its first line has a valid price and
    // so is no header.
    const QString csv = exportIn(QStringLiteral("um.csv"), "7891000100103;Arroz;24,90\nabc;Sem codigo;1,00\n");
    QVERIFY(!csv.isEmpty());
    const Run run = tool(QStringList{QStringLiteral("importar"), csv, folder.filePath(QStringLiteral("um.db"))} + options);
    QVERIFY2((run.out + run.err).contains(said), qPrintable(run.out + run.err));
}

void TestImportador::ignoringErrorsImportsTheGoodRows()
{
    const QString catalog = folder.filePath(QStringLiteral("parcial.db"));
    const Run run = tool({QStringLiteral("importar"), fixture("bad-rows.csv"), catalog, QStringLiteral("--ignorar-erros")});
    QCOMPARE(run.exitCode, 4); // imported, but not whole: a scheduled import sees it
    QVERIFY2(run.err.contains(QStringLiteral("linha 6: preço \"doze\"")), qPrintable(run.err));
    // The nine refused lines are the nine that badRowsAreNamedByLine lists for the same fixture,
    // so a change to the fixture has to be made in both tests.
    QVERIFY2(run.out.startsWith(QStringLiteral("2 produtos importados, 9 linhas recusadas, em ")), qPrintable(run.out));
    QCOMPARE(run.out.count(u'\n'), 1);

    ProductCatalog reader(catalog);
    QCOMPARE(reader.open(), QString());
    QCOMPARE(reader.find(QStringLiteral("42")).description, QStringLiteral("Café"));
    // Refused rows must be absent from the written catalogue, not stored with an empty or zero
    // price that a customer would then be shown.
    QCOMPARE(reader.find(QStringLiteral("60")).result, Lookup::Result::NotFound); // its price was zero
    QCOMPARE(reader.find(QStringLiteral("55")).result, Lookup::Result::NotFound);
    // Its owner and group read it; nobody else reads the store's prices.
    QCOMPARE(QFileInfo(catalog).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup),
             QFileDevice::ReadGroup);
}

void TestImportador::usageAndFileErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("nothing") << QStringList{} << 2 << "Uso:";
    QTest::newRow("unknown command") << QStringList{"apagar", "a", "b"} << 2 << "Uso:";
    QTest::newRow("unknown option") << QStringList{"--forca"} << 2 << "forca";
    QTest::newRow("missing input") << QStringList{"importar", "/nao/existe.csv", "x.db"} << 2 << "/nao/existe.csv";
    QTest::newRow("folder of the catalogue missing")
        << QStringList{"importar", fixture("utf8-bom-crlf.csv"), "/nao/existe/produtos.db"} << 2 << "/nao/existe";
    // The input opens and reads without error but is empty. That counts as bad data, exit code 1,
    // and not as a file error; an empty export must not wipe a store's catalogue.
    QTest::newRow("no products") << QStringList{"importar", "/dev/null", "vazio.db"} << 1 << "Nenhum produto";
    QTest::newRow("look up in a missing catalogue") << QStringList{"consultar", "/nao/existe.db", "1"} << 2
                                                    << "não existe";
    // A loop over stores with one empty variable: never taken as "the chain's prices".
    QTest::newRow("an empty store code")
        << QStringList{"importar", fixture("utf8-bom-crlf.csv"), "loja.db", "--loja", ""} << 2 << "--loja veio vazio";
    QTest::newRow("an empty store code, looking up") << QStringList{"consultar", "loja.db", "42", "--loja", ""} << 2
                                                     << "--loja veio vazio";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "lumicador-catalogo";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "importar PRODUTOS.csv CATALOGO.db";
}

void TestImportador::usageAndFileErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    // The table names some files without a folder, such as x.db and loja.db. The child process
    // inherits this working directory, so they resolve inside the temporary folder. The change
    // stays in force for the tests that run afterwards.
    QDir::setCurrent(folder.path());
    const Run run = tool(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // The streams are joined because version and help are answers while the rest are errors, and
    // this table is only about what is said.
    QVERIFY2((run.out + run.err).contains(said), qPrintable(run.out + run.err));
    // A run stopped for its arguments must not have written anything. This matters most for the
    // empty --loja rows, where the file name given is loja.db.
    if (exitCode == 2)
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("loja.db"))));
}

void TestImportador::lookUpPrintsTheTerminalLines()
{
    const QString catalog = folder.filePath(QStringLiteral("consulta.db"));
    QCOMPARE(tool({QStringLiteral("importar"), fixture("utf8-bom-crlf.csv"), catalog}).exitCode, 0);
    // The zeros in front of the code are dropped for the lookup as they are in the import, so
    // 00042 finds 42.
    const Run found = tool({QStringLiteral("consultar"), catalog, QStringLiteral("00042")});
    // The first line takes exactly 20 characters up to "extra", opening quote included, and the
    // remaining word goes to a second screen with the price repeated.
    QCOMPARE(found.out, QStringLiteral("Café; torrado \"extra\nR$ 1.234,56\n\nforte\"\nR$ 1.234,56\n"));
    QCOMPARE(found.exitCode, 0);
    // A scale label, read by the layout given, as the program reads it.
    const Run label = tool({QStringLiteral("consultar"), catalog, QStringLiteral("2000420123400"),
                            QStringLiteral("--etiqueta"), QStringLiteral("2CCCCCVVVVVVD")});
    // The layout cuts the label into 2, 00042, 012340 and 0: a fixed digit, the product code, the
    // value in cents and the check digit. So the description is that of product 42, but the price
    // is the 123,40 printed on the label and not the catalogue's.
    QCOMPARE(label.out, QStringLiteral("Café; torrado \"extra\nR$ 123,40\n\nforte\"\nR$ 123,40\n"));
    // The same label with its last digit changed. The weighted sum of the first twelve digits is
    // 12 + 3 * 6 = 30, which needs a check digit of 0, so a 1 marks a misread label. It must be
    // reported as invalid and not as an unknown product.
    QCOMPARE(tool({QStringLiteral("consultar"), catalog, QStringLiteral("2000420123401"), QStringLiteral("--etiqueta"),
                   QStringLiteral("2CCCCCVVVVVVD")})
                 .out,
             QStringLiteral("Cod:2000420123401\nCodigo invalido\n"));
    // A layout that is itself malformed is the caller's mistake and gives the usage code, whatever
    // the product code is.
    QCOMPARE(tool({QStringLiteral("consultar"), catalog, QStringLiteral("1"), QStringLiteral("--etiqueta"),
                   QStringLiteral("2CCC")})
                 .exitCode,
             2);
    // Not found has an exit code of its own, for scripts.
    const Run missing = tool({QStringLiteral("consultar"), catalog, QStringLiteral("99")});
    QCOMPARE(missing.out, QStringLiteral("Cod:99\nNao cadastrado\n"));
    QCOMPARE(missing.exitCode, 3);
}

// A reader in the middle of a read keeps the old catalogue whole; its next
// lookup reads the new one.
void TestImportador::replaceWhileAReaderHoldsTheOldFileOpen()
{
    const QString catalog = folder.filePath(QStringLiteral("aberto.db"));
    QCOMPARE(writeCatalogFile(catalog, {{"42", "Antigo", 100}, {"43", "Outro antigo", 200}}), QString());
    ProductCatalog reader(catalog);
    QCOMPARE(reader.open(), QString());
    QCOMPARE(reader.find(QStringLiteral("42")).description, QStringLiteral("Antigo"));

    {
        // The connection and its query live in a block of their own, because removeDatabase below
        // may only be called once no QSqlDatabase or QSqlQuery uses the connection any more.
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(catalog);
        QVERIFY(holder.open());
        QSqlQuery reading(holder);
        QVERIFY(reading.exec(QStringLiteral("SELECT descricao FROM produtos ORDER BY codigo")));
        // Stepping to the first row leaves the statement unfinished, so the connection still has
        // the old file open and in use while the import runs.
        QVERIFY(reading.next());

        QCOMPARE(tool({QStringLiteral("importar"), fixture("utf8-bom-crlf.csv"), catalog}).exitCode, 0);
        QCOMPARE(reading.value(0).toString(), QStringLiteral("Antigo"));
        // This row is fetched after the import. It can only come from the old file, which shows
        // that the import puts a new file under the name and does not write into the one being
        // read.
        QVERIFY(reading.next());
        QCOMPARE(reading.value(0).toString(), QStringLiteral("Outro antigo"));
        reading.finish();
        holder.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    // Within this interval the reader may still answer from the file it has open without checking
    // whether another has taken its place, so a lookup made at once could rightly give the old
    // description.
    QTest::qWait(ProductCatalog::IdentityCheckIntervalMs); // the file is looked at once a second at most
    QCOMPARE(reader.find(QStringLiteral("42")).description, QStringLiteral("Café; torrado \"extra forte\""));
    // Code 43 was only in the old catalogue. Its absence shows that the products are replaced as a
    // whole, not merged.
    QCOMPARE(reader.find(QStringLiteral("43")).result, Lookup::Result::NotFound);
}

void TestImportador::importKilledHalfWayLeavesTheOldCatalog()
{
    const QString catalog = folder.filePath(QStringLiteral("morto.db"));
    QCOMPARE(writeCatalogFile(catalog, {{"42", "Antigo", 100}}), QString());
    const QByteArray before = contents(catalog);
    const QString big = folder.filePath(QStringLiteral("grande.csv"));
    {
        // The block closes the file, and so writes out its last buffer, before the importer is
        // started on it.
        QFile csv(big);
        QVERIFY(csv.open(QIODevice::WriteOnly));
        // The number of rows is there to make the import last long enough to be caught in the
        // middle; a short export could be finished before the kill.
        for (int i = 1; i <= 400000; ++i)
            csv.write(QByteArray::number(i) + ";Produto numero " + QByteArray::number(i) + ";" + QByteArray::number(i % 1000) + ",99\n");
    }

    // Started directly and not through tool(), which would wait for the import to end.
    QProcess importing;
    importing.start(QStringLiteral(CATALOG_TOOL), {QStringLiteral("importar"), big, catalog});
    QVERIFY(importing.waitForStarted());
    // Killed once the new file is being written beside the catalogue.
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(folder.path()).entryList({QStringLiteral(".morto.db.*")}, QDir::Files | QDir::Hidden).isEmpty()
                                 || importing.state() == QProcess::NotRunning,
                             60000);
    // The wait above also ends when the process has stopped by itself. Without this check a quick
    // import would let the test go on with nothing killed. SIGKILL then leaves the importer no
    // chance to clean up.
    QVERIFY2(importing.state() == QProcess::Running, "the import ended before it could be killed");
    ::kill(static_cast<pid_t>(importing.processId()), SIGKILL);
    QVERIFY(importing.waitForFinished());

    // Since the new file is built beside the catalogue, dying at that stage must leave every byte
    // of the old one in place, and the lookup below shows that it can still be opened and read.
    QCOMPARE(contents(catalog), before);
    ProductCatalog reader(catalog);
    QCOMPARE(reader.open(), QString());
    QCOMPARE(reader.find(QStringLiteral("42")).description, QStringLiteral("Antigo"));
}

// What a description may hold and how a field may be written: a row whose
// text would reach the terminal as a command, or whose form is broken, is a
// line error, never imported in silence.
void TestImportador::rowsAsTextForTheTerminalOnly_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("problem"); // empty: imported
    QTest::newRow("escape") << "1;Cafe\x1b[2J;12,90" << "caractere de controle (U+001b)";
    QTest::newRow("bell") << "1;Cafe\a;12,90" << "caractere de controle (U+0007)";
    QTest::newRow("form feed") << "1;Ca\ffe;12,90" << "caractere de controle (U+000c)";
    QTest::newRow("backspace") << "1;Cafe\b;12,90" << "caractere de controle (U+0008)";
    QTest::newRow("delete") << "1;Cafe\x7f;12,90" << "caractere de controle (U+007f)";
    // The length is given because a plain C string would end at the NUL. The 13 characters counted
    // include it, so the row reaches the parser whole.
    QTest::newRow("NUL") << QString::fromLatin1("1;Ca\0fe;12,90", 13) << "caractere de controle (U+0000)";
    // Quotes protect a separator or a doubled quote, but they do not make a control character
    // acceptable.
    QTest::newRow("tab inside quotes") << "1;\"Cafe\t500g\";12,90" << "caractere de controle (U+0009)";
    QTest::newRow("text after a closing quote") << "1;\"Cafe\" 500g;12,90"
                                                << "texto depois das aspas que fecham o campo Cafe: \"500g\"";
    // Blanks between the closing quote and the separator carry nothing and are dropped, while any
    // other text there, as in the row above, means the quoting is broken.
    QTest::newRow("blanks after a closing quote") << "1;\"Cafe\"  ;12,90" << "";
    QTest::newRow("quoted, then the separator") << "1;\"Cafe; torrado\";12,90" << "";
}

void TestImportador::rowsAsTextForTheTerminalOnly()
{
    QFETCH(QString, row);
    QFETCH(QString, problem);
    // A good row follows the one under test, so each case also shows that a refused row does not
    // take the next one with it.
    const CheckedProducts checked = checkProducts((row + QStringLiteral("\n2;Leite;4,50\n")).toUtf8());
    QCOMPARE(checked.rows.size(), std::size_t(problem.isEmpty() ? 2 : 1));
    QCOMPARE(checked.problems.size(), std::size_t(problem.isEmpty() ? 0 : 1));
    if (!problem.isEmpty()) {
        QCOMPARE(checked.problems[0].line, 1);
        QVERIFY2(checked.problems[0].reason.contains(problem), qPrintable(checked.problems[0].reason));
    }
}

void TestImportador::lineBreakInsideQuotesIsALineError()
{
    const CheckedProducts checked = checkProducts(decodeCsvText(contents(fixture("quoted-line-break.csv"))));
    QCOMPARE(checked.problems.size(), std::size_t(1));
    // The broken field covers two physical lines, and the problem is told on the one where its
    // record starts, which is where a user will look for it.
    QCOMPARE(checked.problems[0].line, 2);
    QVERIFY2(checked.problems[0].reason.contains(QStringLiteral("U+000a")), qPrintable(checked.problems[0].reason));
    QCOMPARE(checked.rows.size(), std::size_t(2));
    QCOMPARE(checked.rows[1].description, QStringLiteral("Café"));
}

// One Windows-1252 byte in a UTF-8 export: the file is still UTF-8, and only
// that byte's line is refused.
void TestImportador::utf8ExportWithStrayBytesIsReadAsUtf8()
{
    const QByteArray bytes = "codigo;descricao;preco\n"
                             "1;A\xC3\xA7\xC3\xBA" "car;4,59\n"
                             "2;Caf\xE9;3,00\n"
                             "3;P\xC3\xA3o;1,00\n";
    const CheckedProducts checked = checkProducts(decodeCsvText(bytes));
    QCOMPARE(checked.problems.size(), std::size_t(1));
    QCOMPARE(checked.problems[0].line, 3);
    QVERIFY2(checked.problems[0].reason.contains(QStringLiteral("UTF-8")), qPrintable(checked.problems[0].reason));
    // The valid sequences decide the encoding for the whole file. Had the stray byte tipped it to
    // Windows-1252, no row would be refused, but "Açúcar" and "Pão" would come out garbled.
    QCOMPARE(checked.rows.size(), std::size_t(2));
    QCOMPARE(checked.rows[0].description, QStringLiteral("Açúcar"));
    QCOMPARE(checked.rows[1].description, QStringLiteral("Pão"));

    // Nothing in it UTF-8: Windows-1252 throughout.
    const CheckedProducts cp1252 = checkProducts(decodeCsvText("2;Caf\xE9;3,00\n3;P\xE3o;1,00\n"));
    QCOMPARE(cp1252.problems.size(), std::size_t(0));
    QCOMPARE(cp1252.rows[0].description, QStringLiteral("Café"));
}

// An export larger than what is read at once: a character cut in two by the
// blocks, a quoted field and a code written twice across them, and the line
// numbers after them, as in a small export.
void TestImportador::exportReadInBlocks()
{
    // The test data is built around the importer's own block size, so it keeps hitting the block
    // ends if that size is changed.
    constexpr int block = ImportBlockBytes;
    QByteArray csv = "codigo;descricao;preco\n";
    int line = 1;
    const auto fillTo = [&](qsizetype size) {
        while (csv.size() < size - 40)
            csv += QByteArray::number(1000000 + ++line) + ";Produto de enchimento;1,00\n";
    };
    fillTo(block);
    // "Açaí" with its "ç" (two bytes) across the first block's end.
    const QByteArray head = "77;A";
    // A line of blanks takes up the slack and ends 5 bytes before the block does. The 4 bytes of
    // head then leave room for one more, so the first byte of "ç" is the last of this block and
    // the second opens the next. The blank line is counted but not refused.
    csv += QByteArray(block - 6 - csv.size(), ' ') + "\n";
    ++line;
    QCOMPARE(csv.size() + head.size(), block - 1);
    csv += head + "\xC3\xA7" "a\xC3\xAD;9,90\n";
    ++line;
    fillTo(2 * block);
    // The quoted field opens at least 3 bytes before the second block's end and, with the filler
    // below, closes 10 bytes after it, so the reader must carry an open quote from one block to
    // the next.
    csv += "88;\"Quebra\n";
    const int quotedLine = ++line;
    // The record has a line break inside its quotes and so takes two lines. Its problem belongs to
    // the first; counting the second keeps the later line numbers right.
    ++line;
    csv += QByteArray(2 * block - csv.size() + 10, 'x') + "\";1,00\n";
    // Repeats the code of the first filler row, two blocks back, with another description and
    // price. Codes must therefore be remembered over the whole export and not just within one
    // block.
    csv += "1000002;Outro enchimento;2,00\n";
    const int repeatedLine = ++line;
    const QString big = exportIn(QStringLiteral("grande.csv"), csv);
    QVERIFY(!big.isEmpty());

    const QString catalog = folder.filePath(QStringLiteral("grande.db"));
    const Run run = tool({QStringLiteral("importar"), big, catalog, QStringLiteral("--ignorar-erros")});
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.contains(QStringLiteral("linha %1: descrição com um caractere de controle").arg(quotedLine)),
             qPrintable(run.err.left(2000)));
    QVERIFY2(run.err.contains(QStringLiteral("linha %1: código 1000002 já está na linha 2").arg(repeatedLine)),
             qPrintable(run.err.left(2000)));
    // Exactly the two planned faults: neither the cut character nor the line of blanks may be
    // among the refusals.
    QVERIFY2(run.out.contains(QStringLiteral("2 linhas recusadas")), qPrintable(run.out));
    ProductCatalog reader(catalog);
    QCOMPARE(reader.open(), QString());
    const Lookup acai = reader.find(QStringLiteral("77"));
    QCOMPARE(acai.description, QStringLiteral("Açaí"));
    // The first row with the code is the one that stays, at 1,00; the conflicting one on the later
    // line was refused.
    QCOMPARE(reader.find(QStringLiteral("1000002")).priceCents, qint64(100));
}

// Where the whole records end as the blocks come: a quote inside a field is
// text (it opens no quoted field), a CR alone ends a line, and a CRLF or a
// doubled quote cut by a block is told by what follows; each record is read
// once, on the line it starts.
void TestImportador::recordEndsFoundOnceByTheReadersRules_data()
{
    QTest::addColumn<QStringList>("blocks");
    QTest::addColumn<QList<qsizetype>>("ends");   // after each block, in the whole text
    QTest::addColumn<QStringList>("records"); // each read: its first field, "@", its line
    // The quote after 42 is inside a field that did not begin with one, so it is plain text.
    // Taking it as an opening quote would hide the line break that follows. The first record ends
    // after 19 bytes, and the 13 of the second lead to 32.
    QTest::newRow("an inch mark") << QStringList{"1;TV LED 42\";10,00\n2;Ra", "dio;5,00\n"}
                                  << QList<qsizetype>{19, 32} << QStringList{"1@1", "2@2"};
    QTest::newRow("CR alone") << QStringList{"1;TV;10,00\r2;Ra", "dio;5,00\r3"} << QList<qsizetype>{11, 24}
                              << QStringList{"1@1", "2@2"};
    // A CR at the very end of a block may be half of a CRLF, so nothing is taken yet and the end
    // stays at 0. The next block starts with the LF, and both records are then taken together, 12
    // + 14 = 26 bytes.
    QTest::newRow("CRLF cut by the block") << QStringList{"1;TV;10,00\r", "\n2;Radio;5,00\r\n"}
                                           << QList<qsizetype>{0, 26} << QStringList{"1@1", "2@2"};
    QTest::newRow("a line break in quotes") << QStringList{"1;\"TV\n42\";10,00\n2;\"Ra", "dio\";5,00\n"}
                                            << QList<qsizetype>{16, 31} << QStringList{"1@1", "2@3"};
    // The quote that ends the first block could close the field or be half of a doubled one. The
    // next block begins with a quote, so it was doubled and the field goes on over the line break.
    // Deciding too soon would end the record in the middle of its field.
    QTest::newRow("a doubled quote cut by the block") << QStringList{"1;\"TV 42\"", "\"\n\";10,00\n"}
                                                      << QList<qsizetype>{0, 19} << QStringList{"1@1"};
    QTest::newRow("a separator last") << QStringList{"1;TV;", "10,00\n"} << QList<qsizetype>{0, 11}
                                      << QStringList{"1@1"};
}

void TestImportador::recordEndsFoundOnceByTheReadersRules()
{
    QFETCH(QStringList, blocks);
    QFETCH(QList<qsizetype>, ends);
    QFETCH(QStringList, records);
    // Holds what has come in but does not yet make a whole record. Each round adds a block at its
    // end and removes the finished records from its front, so an unfinished one is looked at again
    // with more text behind it.
    QByteArray pending;
    qsizetype taken = 0;
    int line = 1;
    QList<qsizetype> found;
    QStringList read;
    for (const QString &block : blocks) {
        pending += block.toUtf8();
        // The returned end is counted from the start of pending, not of the whole text. The loop
        // does not touch the line number itself; the reader moves it on, so a record in a later
        // block still gets its true line.
        const qsizetype end = readWholeCsvRecords(
            pending, ';',
            [&read](const CsvRecord &record) {
                read << QString::fromUtf8(record.fields.value(0)) + u'@' + QString::number(record.line);
            },
            line);
        // Adding the bytes already removed turns the end into a position in the whole text, which
        // is what the table gives.
        found << taken + end;
        pending.remove(0, end);
        taken += end;
    }
    QCOMPARE(found, ends);
    QCOMPARE(read, records);
}

// Half of a surrogate pair in a UTF-16 export: its line is refused, naming
// it, and the lines after it are read as written.
void TestImportador::halfACharacterInUtf16IsRefusedByItsLine()
{
    const QString text = QStringLiteral("codigo;descricao;preco\n1;Cafe ") + QChar(0xD83D)
                         + QStringLiteral(";10,00\n2;Arroz;5,00\n3;Pao ") + QChar(0xD83D) + QChar(0xDE00)
                         + QStringLiteral(";7,00\n");
    // FF FE marks the text as little-endian UTF-16, the order in which utf16() gives its units on
    // a little-endian machine. Each unit takes two bytes, hence twice the size.
    const QString halves = exportIn(QStringLiteral("metade.txt"), QByteArray("\xFF\xFE")
                                        + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
    QVERIFY(!halves.isEmpty());
    const QString catalog = folder.filePath(QStringLiteral("metade.db"));
    const Run run = tool({QStringLiteral("importar"), halves, catalog, QStringLiteral("--ignorar-erros")});
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.contains(QStringLiteral("linha 2: um caractere pela metade (U+d83d")), qPrintable(run.err));
    ProductCatalog reader(catalog);
    QCOMPARE(reader.find(QStringLiteral("2")).description, QStringLiteral("Arroz"));
    QCOMPARE(reader.find(QStringLiteral("3")).description, QStringLiteral("Pao ") + QChar(0xD83D) + QChar(0xDE00));
}

// The local copy is written over whenever the server's catalogue changes:
// only in a folder nobody else can write (or a group of the store's users
// shares with the sticky bit, so none takes another's files), never through a
// link, and never over a file that is not a copy the program made.
void TestImportador::localCopyGoesOnlyWhereNobodyElseCanPutAFile_data()
{
    // A place made of digits is the octal mode given to the folder; the other words choose a
    // branch in the test.
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("problem"); // empty: the copy may go there
    QTest::newRow("a new copy") << "new" << "";
    QTest::newRow("a copy the program made") << "copy" << "";
    QTest::newRow("a folder others can write") << "open folder" << "outros usuários podem gravar nela";
    QTest::newRow("a folder its group can write") << "2775" << "outros usuários podem gravar nela";
    // Write access for the group is accepted only together with the sticky bit, under which a
    // member cannot remove or rename another's file. The row before lacks the bit and is refused;
    // the one after has it but opens the folder to everybody and is refused too.
    QTest::newRow("a folder the store's group shares, sticky") << "3775" << "";
    QTest::newRow("a sticky folder anyone can write") << "1777" << "outros usuários podem gravar nela";
    QTest::newRow("a link in the copy's place") << "link" << "é um link";
    QTest::newRow("a file that is no copy") << "other file" << "não é uma cópia local feita pelo Lumicador";
}

void TestImportador::localCopyGoesOnlyWhereNobodyElseCanPutAFile()
{
    QFETCH(QString, place);
    QFETCH(QString, problem);
    // A fresh folder for each row, since the mode set for one case would decide the next.
    QTemporaryDir work;
    const QString file = work.filePath(QStringLiteral("copia.db"));
    if (place == u"copy") {
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        // The file is as empty as the one in the "other file" case; the stamp written for it is
        // the only difference, so it is the stamp that tells a copy from a stranger's file. The
        // outer parentheses keep the macro from splitting the braces at their comma.
        QVERIFY((CopyStamp{QStringLiteral("1"), QDateTime::currentDateTimeUtc()}.writeFor(file)));
    } else if (place == u"open folder") {
        QVERIFY(QFile::setPermissions(work.path(), QFile::permissions(work.path()) | QFile::WriteOther));
    } else if (place.front().isDigit()) {
        QCOMPARE(::chmod(QFile::encodeName(work.path()).constData(), place.toUInt(nullptr, 8)), 0);
    } else if (place == u"link") {
        // The link leads to a file that does not exist. It must be refused as a link all the same
        // and not taken for a free place where a new copy may go.
        QVERIFY(QFile::link(work.filePath(QStringLiteral("alvo")), file));
    } else if (place == u"other file") {
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
    }
    const QString found = LocalCopy::folderProblem(file);
    QVERIFY2(problem.isEmpty() ? found.isEmpty() : found.contains(problem), qPrintable(found));
}

void TestImportador::leftoversOfKilledImportsAreRemoved()
{
    const QString catalog = folder.filePath(QStringLiteral("sobras.db"));
    // The importer's working files are named with a dot, the catalogue's name, a random part and
    // ".novo". Of the three made here, two belong to this catalogue and one to another.
    const QString leftover = folder.filePath(QStringLiteral(".sobras.db.aB3xYz.novo"));
    const QString running = folder.filePath(QStringLiteral(".sobras.db.Qq9w8E.novo"));
    const QString unrelated = folder.filePath(QStringLiteral(".outro.db.aB3xYz.novo"));
    for (const QString &path : {leftover, running, unrelated}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    // The lock is what tells a file in use from a leftover. It is held here in place of a second
    // import and must stay in scope until the checks are done.
    LockedFile heldByARunningImport;
    QCOMPARE(heldByARunningImport.lock(running, LockedFile::Mark::Untouched), LockedFile::Result::Locked);

    QCOMPARE(tool({QStringLiteral("importar"), fixture("utf8-bom-crlf.csv"), catalog}).exitCode, 0);
    // Only the unlocked file of the same catalogue may go. Removing the locked one would pull the
    // new file out from under a running import, and the third is another catalogue's business.
    QVERIFY(!QFile::exists(leftover));
    QVERIFY(QFile::exists(running));
    QVERIFY(QFile::exists(unrelated));
}

// The link stays a link; the file it leads to becomes the new catalogue.
void TestImportador::catalogBehindALinkIsReplacedThroughIt()
{
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("dados")));
    const QString real = folder.filePath(QStringLiteral("dados/produtos.db"));
    const QString link = folder.filePath(QStringLiteral("atalho.db"));
    QCOMPARE(writeCatalogFile(real, {{"42", "Antigo", 100}}), QString());
    QVERIFY(QFile::link(real, link));

    const Run run = tool({QStringLiteral("importar"), fixture("utf8-bom-crlf.csv"), link});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(QFileInfo(link).isSymLink());
    // Read by its real path, so the check does not pass merely because the link was pointed at
    // something new.
    ProductCatalog reader(real);
    QCOMPARE(reader.open(), QString());
    QCOMPARE(reader.find(QStringLiteral("42")).description, QStringLiteral("Café; torrado \"extra forte\""));

    // With its target gone the link leads nowhere. The importer must neither create a file at the
    // far end nor put one in the link's place, but stop with a file error and leave the link as it
    // was.
    QVERIFY(QFile::remove(real));
    const Run dangling = tool({QStringLiteral("importar"), fixture("utf8-bom-crlf.csv"), link});
    QCOMPARE(dangling.exitCode, 2);
    QVERIFY2(dangling.err.contains(QStringLiteral("é um link para ")), qPrintable(dangling.err));
    QVERIFY(QFileInfo(link).isSymLink());
}

// Root importing over the service user's catalogue leaves it theirs.
void TestImportador::newCatalogKeepsOwnerGroupAndMode()
{
    if (::getuid() != 0)
        QSKIP("only root can give a file to another user");
    const QString catalog = folder.filePath(QStringLiteral("do-servico.db"));
    QCOMPARE(writeCatalogFile(catalog, {{"42", "Antigo", 100}}), QString());
    const QByteArray name = QFile::encodeName(catalog);
    // User and group get different numbers, so an import that kept only one of them, or mixed them
    // up, would be noticed.
    QCOMPARE(::chown(name.constData(), 65534, 65533), 0);
    QCOMPARE(::chmod(name.constData(), 0640), 0);

    QCOMPARE(tool({QStringLiteral("importar"), fixture("utf8-bom-crlf.csv"), catalog}).exitCode, 0);
    struct stat info{};
    QCOMPARE(::stat(name.constData(), &info), 0);
    QCOMPARE(info.st_uid, uid_t(65534));
    QCOMPARE(info.st_gid, gid_t(65533));
    // The mask takes in the set-id and sticky bits too, so the mode must be the same in full and
    // not just in its read and write bits.
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
}

// Root importing where another user can write could be made to give that
// user any file, or to write over it: it refuses such a folder, and a link
// put in place of the new file or of the catalogue is never followed.
void TestImportador::rootNeverHandsAnotherFileOver()
{
    if (::geteuid() != 0)
        QSKIP("the importer's refusals of this kind are root's");
    QTemporaryDir shared;
    // The folder is otherwise an ordinary one; write permission for others is the single reason to
    // refuse it.
    QVERIFY(QFile::setPermissions(shared.path(), QFile::permissions(shared.path()) | QFile::WriteOther));
    const QString catalog = shared.filePath(QStringLiteral("produtos.db"));
    const Run run = tool({QStringLiteral("importar"), fixture("utf8-bom-crlf.csv"), catalog});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("outro usuário pode gravar em ") + shared.path()), qPrintable(run.err));
    // The refusal has to come before anything is created in the folder, since a file made there
    // could already be exchanged by somebody else.
    QVERIFY(!QFileInfo::exists(catalog));

    // This folder belongs to root alone, so the two functions can be tried by themselves on a link
    // already put where the new file should be.
    QTemporaryDir own;
    const QString secret = own.filePath(QStringLiteral("segredo"));
    QVERIFY(QFile(secret).open(QIODevice::WriteOnly));
    const QString target = own.filePath(QStringLiteral("produtos.db"));
    QCOMPARE(writeCatalogFile(target, {{"42", "Antigo", 100}}), QString());
    // The new file is to take on the old catalogue's owner. Giving the old one to another user
    // makes a followed link visible: the file behind it would change hands.
    QCOMPARE(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
    const QString swapped = own.filePath(QStringLiteral(".produtos.db.abcdef.novo"));
    QVERIFY(QFile::link(secret, swapped));
    // Both steps must notice the link by themselves, as the exchange could happen before the
    // access is copied or between that and the final replacement.
    QVERIFY(keepAccess(swapped, target).contains(QStringLiteral("foi trocado")));
    QVERIFY(replaceCatalogFile(swapped, target).contains(QStringLiteral("foi trocado")));
    struct stat info{};
    QCOMPARE(::stat(QFile::encodeName(secret).constData(), &info), 0);
    // The file behind the link still belongs to root, and the catalogue's name below is still a
    // plain file, so neither step acted through the link or put it in place.
    QCOMPARE(info.st_uid, uid_t(0));
    QVERIFY(!QFileInfo(target).isSymLink());
}

// A store's system may leave its catalogue in WAL mode, in a folder the
// program's user cannot write: the reader says what is wrong and what to do.
// What the importer writes any reader opens read-only.
void TestImportador::walCatalogInAFolderTheReaderCannotWrite()
{
    QTemporaryDir shared;
    // A QTemporaryDir is open to its owner only. Others get leave to read and enter it, but not to
    // write, so the other user below reaches the files and is stopped only by the missing write
    // access.
    QVERIFY(QFile::setPermissions(shared.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                     | QFileDevice::ReadOther | QFileDevice::ExeOther
                                                     | QFileDevice::ReadGroup | QFileDevice::ExeGroup));
    const QString wal = shared.filePath(QStringLiteral("wal.db"));
    const QString imported = shared.filePath(QStringLiteral("importado.db"));
    // WAL mode is recorded in the database file itself and outlasts the connection. A later reader
    // then needs companion files beside it, which it cannot create in a folder it may not write.
    QCOMPARE(runSql(wal, {QStringLiteral("PRAGMA journal_mode=WAL"),
                          QStringLiteral("CREATE TABLE produtos (codigo TEXT PRIMARY KEY, descricao TEXT, preco_centavos INTEGER)"),
                          QStringLiteral("INSERT INTO produtos VALUES ('42', 'Cafe', 1599)")}),
             QString());
    QCOMPARE(tool({QStringLiteral("importar"), fixture("utf8-bom-crlf.csv"), imported}).exitCode, 0);
    // These two header bytes are SQLite's write and read format versions; 1 stands for the
    // rollback journal and 2 for WAL.
    QCOMPARE(contents(imported).mid(18, 2), QByteArray("\x01\x01")); // rollback journal, not WAL
    for (const QString &path : {wal, imported})
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));

    // As a user who may read both files but not write their folder.
    const auto lookUp = [&](const QString &catalog) {
        QProcess process;
        // Root is not held back by file permissions, so the lookup has to run as another user,
        // with root's supplementary groups dropped as well.
        if (::getuid() == 0) {
            process.start(QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups",
                                                      QStringLiteral(CATALOG_TOOL), "consultar", catalog, "42"});
        } else {
            // An ordinary user owns the folder and could write it, so that right is taken away
            // here, after both catalogues are finished.
            QFile::setPermissions(shared.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            process.start(QStringLiteral(CATALOG_TOOL), {"consultar", catalog, "42"});
        }
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    };
    const QString refused = lookUp(wal);
    // The message must name the state, the command that mends it and the folder concerned, as
    // whoever reads it may not know SQLite.
    QVERIFY2(refused.contains(QStringLiteral("está no modo WAL")) && refused.contains(QStringLiteral("PRAGMA journal_mode=DELETE"))
                 && refused.contains(shared.path()),
             qPrintable(refused));
    const QString read = lookUp(imported);
    // The same user and folder as in the refused lookup, so the journal mode is what makes the
    // difference. The price is the one the fixture gives for code 42.
    QVERIFY2(read.contains(QStringLiteral("R$ 1.234,56")), qPrintable(read));
}

// Runs the tests under a QCoreApplication, so no display is needed. The class is declared in this
// source file, which is why the generated meta-object code has to be included at its end.
QTEST_GUILESS_MAIN(TestImportador)
#include "tst_importador.moc"
