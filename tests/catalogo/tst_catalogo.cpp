/*
 * Runs the price catalogue against small SQLite files, dead servers and hand-made answers, and
 * compares what comes out with the exact words a terminal or the status line shows. Most tests
 * take a typed code through ProductCatalog::find, which gives a Lookup, and through linesFor,
 * which turns that into screens of two lines. Functions ending in _data fill a table of rows, and
 * Qt Test runs the function of the same name once for each row. The tests share one temporary
 * folder, so their file names must differ; several files are written by the first row that needs
 * them and reused by the later ones. The tests of pauses, deadlines and file changes run against
 * the real clock and allow some margin for a slow machine.
 */
#include "catalogo/catalogfile.h"
#include "catalogo/consulta/catalogstatus.h"
#include "catalogo/copia/copystamp.h"
#include "catalogo/consulta/formato.h"
#include "catalogo/consulta/gtin.h"
#include "catalogo/copia/pricelookups.h"
#include "catalogo/consulta/productcatalog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

#include <sys/stat.h>
#include <unistd.h>

// The catalogue itself: prices and codes as the terminal shows them, the check
// at start, and lookups in a real SQLite file.
class TestCatalogo : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order they are declared and pairs a test with its rows by
    // name alone. Renaming one of a pair without the other leaves the test with no rows, and its
    // QFETCH then fails.
    void pricesInBrazilianFormat_data();
    void pricesInBrazilianFormat();
    void codesCompareAsNumbers_data();
    void codesCompareAsNumbers();
    void unusableCatalogIsNamedWithWhatIsWrong_data();
    void unusableCatalogIsNamedWithWhatIsWrong();
    void statusTexts_data();
    void statusTexts();
    void copyNotRenewedIsShown();
    void localCopyAnswersWithinItsLargestAge_data();
    void localCopyAnswersWithinItsLargestAge();
    void aServerThatStaysAwayIsTriedLessAndLessOften();
    void longDescriptionsInParts_data();
    void longDescriptionsInParts();
    void shortDescriptionShownWhereSet();
    void spokenDescriptionReadWhereSet();
    void offerScreens_data();
    void offerScreens();
    void gs1CodesAsScannersReadThem_data();
    void gs1CodesAsScannersReadThem();
    void weightLabelsChargedAsTheTillCharges_data();
    void weightLabelsChargedAsTheTillCharges();
    void scaleLabels_data();
    void scaleLabels();
    void promotionsAsTheCatalogHoldsThem_data();
    void promotionsAsTheCatalogHoldsThem();
    void scaleLabelLayouts_data();
    void scaleLabelLayouts();
    void linesForEachAnswer_data();
    void linesForEachAnswer();
    void replacedFileIsReadWithinASecond();
    void removedFileIsUnavailableUntilItComesBack();
    void onlyWholeCentavosInRangeArePrices_data();
    void onlyWholeCentavosInRangeArePrices();
    void controlCharactersNeverReachTheDisplay_data();
    void controlCharactersNeverReachTheDisplay();
    void codeWrittenWithoutZerosWinsAndTheOthersAreNamed();
    void neverEndingCatalogIsStoppedByItsDeadline();
    void onlyTheLatestCodeOfATerminalIsLookedUp();

private:
    // Deleted with the test object at the end of the run, not between tests. A file left by one
    // test is still there for the next, so a new test needs a name of its own.
    QTemporaryDir folder;
};

void TestCatalogo::pricesInBrazilianFormat_data()
{
    // The type given here must be exactly the type streamed into the rows, or Qt Test stops the
    // run. That is why the amounts are written as qint64(5) and not as a plain 5.
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("shown");
    QTest::newRow("zero") << qint64(0) << "R$ 0,00";
    QTest::newRow("five cents") << qint64(5) << "R$ 0,05";
    QTest::newRow("twelve ninety") << qint64(1290) << "R$ 12,90";
    QTest::newRow("999,99") << qint64(99999) << "R$ 999,99";
    QTest::newRow("thousands dot") << qint64(123456) << "R$ 1.234,56";
    QTest::newRow("a million") << qint64(100000000) << "R$ 1.000.000,00";
    // 9223372036854775807 centavos is far above 2^53, so a conversion that went through a double
    // would get the last digits wrong. Only whole-number arithmetic gives the ,07 at the end.
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "R$ 92.233.720.368.547.758,07";
}

void TestCatalogo::pricesInBrazilianFormat()
{
    QFETCH(qint64, cents);
    QFETCH(QString, shown);
    QCOMPARE(formattedPrice(cents), shown);
}

// A code is accepted with up to fourteen digits once the zeros in front are dropped. An empty
// result means that the text is no code.
void TestCatalogo::codesCompareAsNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("plain") << "7891234567890" << "7891234567890";
    QTest::newRow("leading zero") << "07891234567890" << "7891234567890";
    // Dropping the zeros in front must leave one digit here. An empty string would say that
    // nothing valid was typed.
    QTest::newRow("all zeros") << "00000000000000" << "0";
    QTest::newRow("one digit") << "5" << "5";
    QTest::newRow("fifteen digits") << "123456789012345" << "";
    // The limit counts the digits left after the zeros: four zeros and fourteen digits pass
    // although eighteen were typed, while the next row, three zeros and fifteen digits, is just as
    // long and is refused.
    QTest::newRow("padded with zeros to eighteen") << "000078912345678901" << "78912345678901";
    QTest::newRow("fifteen digits after the zeros") << "000123456789012345" << "";
    QTest::newRow("empty entry") << "" << "";
    QTest::newRow("slash typed") << "12/34" << "";
    QTest::newRow("clear key entry") << QString(QChar(127)) << "";
    // Arabic-Indic digits. QChar::isDigit accepts them, so a check built on it would let them
    // through; only 0 to 9 make a code.
    QTest::newRow("other digits") << "١٢٣" << "";
}

void TestCatalogo::codesCompareAsNumbers()
{
    QFETCH(QString, typed);
    QFETCH(QString, normalized);
    QCOMPARE(normalizedCode(typed), normalized);
}

void TestCatalogo::unusableCatalogIsNamedWithWhatIsWrong_data()
{
    // The kind picks the branch that builds the file and also names the file. A kind that has no
    // branch of its own is used as the declared type of the price column.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("complaint");
    QTest::newRow("missing") << "missing" << "não existe";
    QTest::newRow("not SQLite") << "text" << "não é um banco de dados SQLite";
    QTest::newRow("no table produtos") << "other table" << "não tem a tabela produtos";
    QTest::newRow("a column missing") << "no price" << "não tem a coluna preco_centavos";
    QTest::newRow("unreadable") << "unreadable" << "sem permissão de leitura";
    QTest::newRow("a folder") << "folder" << "não é um arquivo (é uma pasta, um FIFO";
    // Opening a FIFO for reading blocks until something opens it for writing. A catalogue that
    // simply opened the path would hang on this row instead of failing it.
    QTest::newRow("a FIFO") << "fifo" << "não é um arquivo (é uma pasta, um FIFO";
    QTest::newRow("prices as text") << "TEXT" << "é do tipo TEXT, que não guarda números inteiros";
    QTest::newRow("prices as real numbers") << "REAL" << "é do tipo REAL, que não guarda números inteiros";
    QTest::newRow("prices as characters") << "VARCHAR(10)" << "é do tipo VARCHAR(10), que não guarda";
}

// Builds one broken catalogue for each row, then asks for two things: open() returns a text with
// both the path and the complaint, and a lookup made after the failed open says Unavailable.
void TestCatalogo::unusableCatalogIsNamedWithWhatIsWrong()
{
    QFETCH(QString, kind);
    QFETCH(QString, complaint);
    const QString path = folder.filePath(kind + QStringLiteral(".db"));
    if (kind == u"text") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("codigo;descricao;preco\n1;Arroz;12,90\n");
    } else if (kind == u"other table") {
        // writeCatalogFile returns an empty string when it worked, as runSql does. Comparing with
        // QString() therefore prints the reason if the preparation itself fails.
        QCOMPARE(writeCatalogFile(path, {}, QStringLiteral("CREATE TABLE produtos_velhos (codigo TEXT)")), QString());
    } else if (kind == u"no price") {
        // The other two columns are present, so the complaint can only be about preco_centavos.
        QCOMPARE(writeCatalogFile(path, {}, QStringLiteral("CREATE TABLE produtos (codigo TEXT, descricao TEXT)")), QString());
    } else if (kind == u"unreadable") {
        if (::getuid() == 0)
            QSKIP("root reads every file");
        QCOMPARE(writeCatalogFile(path, {}), QString());
        // Leaves the owner the right to write but not to read. The temporary folder can still be
        // cleaned up, because deleting a file needs rights on its folder and not on the file.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == u"fifo") {
        // Mode 0600 lets the owner read and write, so permissions cannot be what is complained
        // about; the complaint has to come from the kind of file.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind != u"missing") {
        // What remains are column types, pasted into the schema as they stand. SQLite turns a 1290
        // stored in a TEXT or VARCHAR(10) column into the text '1290', and in a REAL column into
        // 1290.0, so the declared type alone rules such a column out. For "missing" nothing is
        // written at all.
        QCOMPARE(writeCatalogFile(path, {}, QStringLiteral("CREATE TABLE produtos (codigo TEXT PRIMARY KEY, "
                                                           "descricao TEXT, preco_centavos %1)").arg(kind)),
                 QString());
    }

    ProductCatalog catalog(path);
    const QString problem = catalog.open();
    QVERIFY2(problem.contains(path) && problem.contains(complaint), qPrintable(problem));
    // Unavailable and not NotFound: a broken catalogue must not make a product look as if it were
    // not registered.
    QCOMPARE(catalog.find(QStringLiteral("1")).result, Lookup::Result::Unavailable);
}

namespace {

// A catalogue's life as the status line sees it: what was counted, then each
// lookup settled, at 10:31 on the day the test runs.
struct StatusStep
{
    int terminal;
    Lookup::Result result;
    const char *error = "";
    bool byCopy = false; // answered by the local copy, current at 14/12 12:34
};

} // namespace

// Makes both types known to Qt's metatype system, through which Qt Test stores the values of a
// column. The macro specialises a template of the global namespace, so it stands outside the
// unnamed one.
Q_DECLARE_METATYPE(StatusStep)
Q_DECLARE_METATYPE(Screen)

void TestCatalogo::statusTexts_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<qint64>("products");
    QTest::addColumn<bool>("updatedKnown");
    QTest::addColumn<QList<StatusStep>>("steps");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("unavailable");
    using R = Lookup::Result;
    // A count of -1 means that nothing was counted yet, and the text then leaves out the number of
    // products altogether. A count of 0 would be a real answer.
    QTest::newRow("started, not yet counted") << "/var/lib/lumicador/produtos.db" << qint64(-1) << false
                                              << QList<StatusStep>{} << "Catálogo produtos.db. Nenhuma consulta ainda."
                                              << false;
    // A file is shown by its name without the folders, while the server in the next row keeps its
    // whole URL. The count gets the thousands dot: 12345 is shown as 12.345.
    QTest::newRow("counted, a file") << "/var/lib/lumicador/produtos.db" << qint64(12345) << true
                                     << QList<StatusStep>{}
                                     << "Catálogo produtos.db: 12.345 produtos, atualizado em 01/12/2026 08:05. "
                                        "Nenhuma consulta ainda."
                                     << false;
    QTest::newRow("one product, a server") << "postgresql://loja@precos.exemplo.com.br/lumicador" << qint64(1) << false
                                           << QList<StatusStep>{{1, R::Found}}
                                           << "Catálogo postgresql://loja@precos.exemplo.com.br/lumicador: 1 produto. "
                                              "Última consulta às 10:31:00, terminal 1: encontrado."
                                           << false;
    // The catalogue did answer, so the status stays available. Only Lookup::Result::Unavailable
    // counts as a failure.
    QTest::newRow("not found is no failure") << "p.db" << qint64(2) << false << QList<StatusStep>{{0, R::NotFound}}
                                             << "Catálogo p.db: 2 produtos. Última consulta às 10:31:00, terminal 0: "
                                                "não cadastrado."
                                             << false;
    QTest::newRow("failing") << "p.db" << qint64(2) << false
                             << QList<StatusStep>{{0, R::Found}, {1, R::Unavailable, "o catálogo p.db não existe mais"}}
                             << "Catálogo indisponível desde 10:31: o catálogo p.db não existe mais" << true;
    // The second failure replaces the reason shown but is no new change: this row expects a single
    // WentDown.
    QTest::newRow("still failing, the latest reason")
        << "p.db" << qint64(2) << false
        << QList<StatusStep>{{0, R::Unavailable, "sem resposta"}, {0, R::Unavailable, "não existe mais"}}
        << "Catálogo indisponível desde 10:31: não existe mais" << true;
    QTest::newRow("back") << "p.db" << qint64(2) << false
                          << QList<StatusStep>{{0, R::Unavailable, "sem resposta"}, {1, R::NotFound}}
                          << "Catálogo p.db: 2 produtos. Última consulta às 10:31:00, terminal 1: não cadastrado."
                          << false;
    const char *server = "postgresql://loja@pgbouncer.loja/lumicador";
    // The server is out, yet terminals still get answers, so unavailable stays false. A product
    // missing from the copy counts as an answer too. Both copy steps together give one ByCopy.
    QTest::newRow("the copy answers") << server << qint64(2) << false
                                      << QList<StatusStep>{{0, R::Found}, {1, R::Found, "", true}, {0, R::NotFound, "", true}}
                                      << "Servidor fora desde 10:31; respondendo pela cópia de 14/12 12:34. Última "
                                         "consulta às 10:31:00, terminal 0: não cadastrado."
                                      << false;
    // Losing the copy as well is a change of its own, so the row expects ByCopy and then WentDown.
    // The text no longer mentions the copy.
    QTest::newRow("the copy answers, then nothing does")
        << server << qint64(2) << false
        << QList<StatusStep>{{1, R::Found, "", true}, {0, R::Unavailable, "sem resposta"}}
        << "Catálogo indisponível desde 10:31: sem resposta" << true;
    // Here the row expects ByCopy and then CameBack, and the text returns to its usual form with
    // the count of products, which was kept meanwhile.
    QTest::newRow("the server answers again") << server << qint64(2) << false
                                              << QList<StatusStep>{{1, R::Found, "", true}, {0, R::Found}}
                                              << "Catálogo postgresql://loja@pgbouncer.loja/lumicador: 2 produtos. Última "
                                                 "consulta às 10:31:00, terminal 0: encontrado."
                                              << false;
}

// Plays the row's steps into a CatalogStatus and compares the text, the unavailable flag and the
// changes reported. The changes are not written in the rows; they are worked out again from the
// steps further down.
void TestCatalogo::statusTexts()
{
    QFETCH(QString, source);
    QFETCH(qint64, products);
    QFETCH(bool, updatedKnown);
    QFETCH(QList<StatusStep>, steps);
    QFETCH(QString, text);
    QFETCH(bool, unavailable);
    CatalogStatus status(source);
    const QDateTime at(QDate::currentDate(), QTime(10, 31));
    // An invalid QDateTime stands for an unknown time of update, and the text then has no
    // "atualizado em" part.
    status.describe(at, {products, updatedKnown ? QDateTime(QDate(2026, 12, 1), QTime(8, 5)) : QDateTime()});
    const QDateTime copyCurrent(QDate(2026, 12, 14), QTime(12, 34));
    QList<CatalogStatus::Change> changes;
    for (const StatusStep &step : steps) {
        // Lookup is filled by position: result, description, price in centavos, error. A field put
        // in between would shift these values without a word where the types still fit.
        Lookup lookup{step.result, {}, 0, QString::fromUtf8(step.error)};
        // A valid time here marks an answer given by the local copy; an invalid one says that the
        // server or the file itself answered.
        lookup.copyCurrentAt = step.byCopy ? copyCurrent : QDateTime();
        if (const CatalogStatus::Change change = status.settle(at, step.terminal, lookup);
            change != CatalogStatus::Change::None)
            changes << change;
    }
    QCOMPARE(status.text(), text);
    QCOMPARE(status.unavailable(), unavailable);
    // Each change of where the answers come from is said once: going down,
    // the copy answering, coming back.
    QList<CatalogStatus::Change> expected;
    // Works out the changes independently of CatalogStatus. A good answer while the list is empty
    // gives None, since there is nothing to come back from; after any earlier change it gives
    // CameBack.
    for (const StatusStep &step : steps) {
        const CatalogStatus::Change now = step.result == Lookup::Result::Unavailable ? CatalogStatus::Change::WentDown
                                          : step.byCopy                              ? CatalogStatus::Change::ByCopy
                                          : expected.isEmpty()                       ? CatalogStatus::Change::None
                                                                                     : CatalogStatus::Change::CameBack;
        // A run of equal states is kept once. Steps Found, ByCopy, ByCopy give None, ByCopy,
        // ByCopy, and the list ends up with one ByCopy.
        if (now != CatalogStatus::Change::None && (expected.isEmpty() || expected.last() != now))
            expected << now;
    }
    QCOMPARE(changes, expected);
}

// A copy that cannot be renewed shows, in the warning colour, and each change
// of its problem is said once.
void TestCatalogo::copyNotRenewedIsShown()
{
    CatalogStatus status(QStringLiteral("postgresql://loja@pgbouncer.loja/lumicador"));
    status.describe(QDateTime::currentDateTime(), {2, {}});
    // copyRefreshed takes the problem, empty when the copy was renewed, and returns whether that
    // differs from the last time. A first success changes nothing, so it returns false.
    QVERIFY(!status.copyRefreshed({}));
    QVERIFY(!status.warning());
    QVERIFY(status.copyRefreshed(QStringLiteral("disco cheio")));
    QVERIFY(!status.copyRefreshed(QStringLiteral("disco cheio")));
    // Warning and unavailable are separate: with a stale copy the lookups still work, so only the
    // warning is raised.
    QVERIFY(status.warning() && !status.unavailable());
    QCOMPARE(status.text(), QStringLiteral("Catálogo postgresql://loja@pgbouncer.loja/lumicador: 2 produtos. Nenhuma "
                                           "consulta ainda. Cópia local não renovada: disco cheio"));
    // Recovery is a change as well and returns true once, so that it can be told in the same way
    // as the problem was.
    QVERIFY(status.copyRefreshed({}));
    QVERIFY(!status.warning());
}

// With the server out of reach, the local copy answers while it was found
// current within its largest age; older, its prices may be long gone.
// A server that refuses every connection: each failure in a row doubles the
// pause before the next attempt (0.5 to 1 s, then 1 to 2 s, 2 to 4 s...),
// where a pause of a second each time would try eight times in 7.5 s.
void TestCatalogo::aServerThatStaysAwayIsTriedLessAndLessOften()
{
    // Nothing is expected to listen on port 1 of this machine, so a connection is refused at once.
    // The time between attempts is then the pause itself and not a network timeout.
    ProductCatalog catalog(QStringLiteral("postgresql://loja@127.0.0.1:1/lumicador"));
    int attempts = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 7500) {
        const Lookup lookup = catalog.find(QStringLiteral("42"));
        QCOMPARE(lookup.result, Lookup::Result::Unavailable);
        // Every lookup fails here, whether or not it tried the server. Only a real attempt has
        // this text in its error; a lookup made during a pause fails with other words and is not
        // counted.
        attempts += lookup.error.contains(QStringLiteral("não pode ser aberto")) ? 1 : 0;
        // Short against the smallest pause of 500 ms, so the next attempt follows soon after a
        // pause ends.
        QTest::qWait(50);
    }
    // The shortest pauses put the attempts at 0, 0.5, 1.5, 3.5 and 7.5 s, the longest at 0, 1, 3
    // and 7 s. Four are expected within the 7.5 s, with one more or less allowed for.
    QVERIFY2(attempts >= 3 && attempts <= 5, qPrintable(QString::number(attempts)));
}

void TestCatalogo::localCopyAnswersWithinItsLargestAge_data()
{
    QTest::addColumn<int>("ageDays");
    QTest::addColumn<int>("largestAgeDays");
    QTest::addColumn<bool>("answers");
    QTest::newRow("a day old") << 1 << 7 << true;
    QTest::newRow("older than its largest age") << 8 << 7 << false;
    // The same eight days that are too old in the row above. It shows that the limit comes from
    // the setting and is not fixed at a week.
    QTest::newRow("a largest age of a month") << 8 << 30 << true;
}

// Points a CatalogWorker at a server that refuses connections, with a copy of known age beside it,
// so that whatever answer comes can only be the copy's.
void TestCatalogo::localCopyAnswersWithinItsLargestAge()
{
    QFETCH(int, ageDays);
    QFETCH(int, largestAgeDays);
    QFETCH(bool, answers);
    // The row's name is part of the file name, so each row gets its own copy and its own stamp. A
    // shared file would carry over the age set by the row before.
    const QString copy = folder.filePath(QStringLiteral("copia-%1.db").arg(QTest::currentDataTag()));
    QCOMPARE(writeCatalogFile(copy, {{"42", "Café", 1290}}), QString());
    // The age comes from this stamp: the file itself was written a moment ago and would look new
    // in all rows. The extra brackets are needed because the preprocessor takes the comma inside
    // the braces as the start of another macro argument.
    QVERIFY((CopyStamp{QStringLiteral("1"), QDateTime::currentDateTimeUtc().addDays(-ageDays)}.writeFor(copy)));
    LatestAsked latest{};
    // Terminal 0's latest request is number 1, the number handed to find below, so the lookup
    // counts as still wanted. This array and the flag are declared ahead of the worker and so are
    // destroyed after it.
    latest[0] = 1;
    const std::atomic<bool> leaving = false;
    CatalogWorker worker(QStringLiteral("postgresql://loja@127.0.0.1:1/lumicador"), ScaleLabelLayout::standard(), copy,
                         largestAgeDays, {}, latest, leaving);
    // The spy has to be connected before the call. The worker was not moved to another thread, so
    // find runs right here and the signal has been recorded by the time it returns.
    QSignalSpy found(&worker, &CatalogWorker::found);
    worker.find(0, 1, QStringLiteral("42"));
    QCOMPARE(found.size(), 1);
    // The signal's fourth argument is the Lookup.
    const Lookup lookup = found.first().at(3).value<Lookup>();
    QCOMPARE(lookup.result, answers ? Lookup::Result::Found : Lookup::Result::Unavailable);
    QVERIFY2(answers || lookup.error.contains(QStringLiteral("passou de %1 dias (copia-idade-maxima)").arg(largestAgeDays)),
             qPrintable(lookup.error));
}

// A line has twenty columns. Words are packed into a part as long as they fit, and the next part
// starts at a word.
void TestCatalogo::longDescriptionsInParts_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("fits") << "Arroz Tipo 1 5kg" << QStringList{"Arroz Tipo 1 5kg"};
    // Exactly twenty characters, the widest text that still stays in one part.
    QTest::newRow("twenty columns") << "Feijao Carioca 1 kg." << QStringList{"Feijao Carioca 1 kg."};
    QTest::newRow("its end kept") << "Óleo de Soja Soya 900ml" << QStringList{"Óleo de Soja Soya", "900ml"};
    // "Açúcar Refinado" takes 15 columns and " União" would make it 21, one too many, so the word
    // moves whole to the next part.
    QTest::newRow("never inside a word") << "Açúcar Refinado União 1kg" << QStringList{"Açúcar Refinado", "União 1kg"};
    QTest::newRow("four parts") << "Chocolate ao leite com amendoim e flocos de arroz crocante tamanho família 200g"
                                << QStringList{"Chocolate ao leite", "com amendoim e", "flocos de arroz",
                                               "crocante tamanho", "família 200g"};
    // The long word has 23 characters and cannot fit any line, so it is cut after twenty. The
    // three left over, "ero", start the next part, and "2L" joins them there.
    QTest::newRow("a word wider than the display") << "Refrigerante Guaraná-Antarctica-Zero 2L"
                                                   << QStringList{"Refrigerante", "Guaraná-Antarctica-Z", "ero 2L"};
    // Blanks at the ends are dropped, and a run of blanks or a tab between words counts as one.
    // Otherwise they would use up columns of the line.
    QTest::newRow("blanks and controls") << "  Sabão  em\tpó   Omo Lavagem Perfeita  "
                                         << QStringList{"Sabão em pó Omo", "Lavagem Perfeita"};
}

// Checks the splitting twice, on its own and again through linesFor, where the first part is line1
// and the others become later screens.
void TestCatalogo::longDescriptionsInParts()
{
    QFETCH(QString, description);
    QFETCH(QStringList, parts);
    QCOMPARE(descriptionParts(description), parts);
    const TerminalLines lines = linesFor(QStringLiteral("1"), {Lookup::Result::Found, description, 990, {}});
    QStringList shown{lines.line1};
    for (const Screen &screen : lines.later) {
        shown << screen.line1;
        // The price stays on the second line of each screen while the description moves on above
        // it.
        QCOMPARE(screen.line2, lines.line2);
    }
    QCOMPARE(shown, parts);
    QCOMPARE(lines.line2, QStringLiteral("R$ 9,90"));
    for (const QString &part : parts)
        QVERIFY(part.size() <= 20);
}

// A catalogue with short descriptions shows them; a row without one, its description.
void TestCatalogo::shortDescriptionShownWhereSet()
{
    const QString path = folder.filePath(QStringLiteral("reduzida.db"));
    {
        // The connection and its query live in this block because QSqlDatabase::removeDatabase,
        // called after it, needs every object that uses the connection to be gone first.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reduzida"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery sql(db);
        QVERIFY(sql.exec(QStringLiteral("CREATE TABLE produtos (codigo TEXT PRIMARY KEY, descricao TEXT NOT NULL, "
                                        "preco_centavos INTEGER NOT NULL, descricao_reduzida TEXT)")));
        // One row for each case: a short description, NULL, an empty string, and a description of
        // 100000 letters, which SQLite's printf makes by repeating the x. NULL and the empty
        // string both fall back to descricao.
        QVERIFY(sql.exec(QStringLiteral("INSERT INTO produtos VALUES ('1', 'Óleo de Soja Soya 900ml', 799, "
                                        "'Oleo Soja Soya 900ml'), ('2', 'Sal refinado 1kg', 299, NULL), "
                                        "('3', 'Vinagre de maçã 750ml', 450, ''), "
                                        "('4', printf('%.*c', 100000, 'x'), 100, NULL)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reduzida"));
    ProductCatalog catalog(path);
    QCOMPARE(catalog.find(QStringLiteral("1")).description, QStringLiteral("Oleo Soja Soya 900ml"));
    QCOMPARE(catalog.find(QStringLiteral("2")).description, QStringLiteral("Sal refinado 1kg"));
    QCOMPARE(catalog.find(QStringLiteral("3")).description, QStringLiteral("Vinagre de maçã 750ml"));
    // A row gone wrong is read no further than ten screens' worth.
    QCOMPARE(catalog.find(QStringLiteral("4")).description, QString(MaxDescriptionColumns, u'x'));
}

// How the voice says a description, where the catalogue has it; a weight
// label's item keeps it.
void TestCatalogo::spokenDescriptionReadWhereSet()
{
    const QString path = folder.filePath(QStringLiteral("falada.db"));
    // The column descricao_falada is an optional extra: other tests here look up products in
    // tables that do not have it.
    QCOMPARE(runSql(path, {QStringLiteral("CREATE TABLE produtos (codigo TEXT PRIMARY KEY, descricao TEXT NOT NULL, "
                                          "preco_centavos INTEGER NOT NULL, descricao_falada TEXT)"),
                           QStringLiteral("INSERT INTO produtos VALUES ('7891000100103', 'REFRIG COLA 2L PET', 899, "
                                          "'refrigerante de cola de dois litros'), ('123', 'QUEIJO PRATO', 4990, "
                                          "'queijo prato fatiado'), ('2', 'SAL 1KG', 299, NULL)")}),
             QString());
    ProductCatalog catalog(path);
    QCOMPARE(catalog.find(QStringLiteral("7891000100103")).spokenDescription,
             QStringLiteral("refrigerante de cola de dois litros"));
    QCOMPARE(catalog.find(QStringLiteral("7891000100103")).description, QStringLiteral("REFRIG COLA 2L PET"));
    // Without a spoken form the field stays empty; the ordinary description is not copied into it.
    QCOMPARE(catalog.find(QStringLiteral("2")).spokenDescription, QString());
    // No layout is passed, so the catalogue's default one reads the label: prefix 2, item 000123,
    // price 01234, check digit 6. The price comes from the label and not from the 4990 stored, but
    // the spoken description comes from the item's row.
    const Lookup label = catalog.find(QStringLiteral("2000123012346")); // item 123, R$ 12,34
    QCOMPARE(label.priceCents, 1234);
    QCOMPARE(label.spokenDescription, QStringLiteral("queijo prato fatiado"));
}

namespace {

// A product found: its description, the price paid, and what goes with it.
Lookup found(qint64 cents, std::optional<qint64> normal = std::nullopt, std::optional<qint64> perUnit = std::nullopt,
             const char *unit = "")
{
    // With only a price given, the three optional parts stay unset and a single screen is
    // expected.
    Lookup lookup{Lookup::Result::Found, QStringLiteral("Café Pilão 500g"), cents, {}};
    lookup.normalPriceCents = normal;
    // Set even where there is no usual price. The row "a price alone" expects no date on its
    // screen, so it is normalPriceCents that makes a promotion.
    lookup.offerUntil = QDate(2026, 12, 31);
    lookup.unitPriceCents = perUnit;
    lookup.unit = QString::fromLatin1(unit);
    return lookup;
}

// The same with prices on a condition: from some units up, with the store's card.
Lookup withConditions(Lookup lookup, std::optional<QuantityPrice> quantity, std::optional<qint64> card,
                      qint64 contentMilli = 0)
{
    lookup.quantityPrice = quantity;
    lookup.cardPriceCents = card;
    // What the package holds, in thousandths of the unit: 500 with "kg" is half a kilo, which
    // turns R$ 11,90 into R$ 23,80 per kilo. The rows that leave it at 0 expect no such screens.
    lookup.contentMilli = contentMilli;
    return lookup;
}

} // namespace

// The screens come in a fixed order: the product, the usual price, the price per unit, the price
// from some units up, the card's price, and then those last two per unit. A second line that would
// pass twenty columns gives way to a shorter wording.
void TestCatalogo::offerScreens_data()
{
    QTest::addColumn<Lookup>("lookup");
    QTest::addColumn<QList<Screen>>("screens");
    QTest::newRow("a price alone") << found(1290) << QList<Screen>{{"Café Pilão 500g", "R$ 12,90"}};
    QTest::newRow("on promotion") << found(499, 599)
                                  << QList<Screen>{{"Café Pilão 500g", "R$ 4,99 OFERTA"},
                                                   {"Normal: R$ 5,99", "R$ 4,99 ate 31/12"}};
    // "R$ 99.999,98 ate 31/12" would take 22 columns, so the second screen falls back to OFERTA
    // and 19 columns. The line with the usual price fills its twenty exactly.
    QTest::newRow("on promotion, the widest prices")
        << found(9999998, 9999999)
        << QList<Screen>{{"Café Pilão 500g", "R$ 99.999,98 OFERTA"}, {"Normal: R$ 99.999,99", "R$ 99.999,98 OFERTA"}};
    QTest::newRow("by the kilo") << found(1290, std::nullopt, 2580, "kg")
                                 << QList<Screen>{{"Café Pilão 500g", "R$ 12,90"}, {"R$ 25,80 o kg", "R$ 12,90"}};
    QTest::newRow("by the litre") << found(799, std::nullopt, 888, "l")
                                  << QList<Screen>{{"Café Pilão 500g", "R$ 7,99"}, {"R$ 8,88 o litro", "R$ 7,99"}};
    QTest::newRow("by the unit") << found(1200, std::nullopt, 100, "un")
                                 << QList<Screen>{{"Café Pilão 500g", "R$ 12,00"}, {"R$ 1,00 a unidade", "R$ 12,00"}};
    // "R$ 1.999.999,80 o litro" would take 23 columns, so the unit is shortened to "/l".
    QTest::newRow("by the litre, the widest price")
        << found(9999999, std::nullopt, 199999980, "l")
        << QList<Screen>{{"Café Pilão 500g", "R$ 99.999,99"}, {"R$ 1.999.999,80/l", "R$ 99.999,99"}};
    // QuantityPrice holds the price first and then the number of units it starts from: 449
    // centavos each from six on.
    QTest::newRow("from six units on") << withConditions(found(499), QuantityPrice{449, 6}, std::nullopt)
                                       << QList<Screen>{{"Café Pilão 500g", "R$ 4,99"}, {"6+ un: R$ 4,49 cada", "R$ 4,99"}};
    QTest::newRow("with the store's card") << withConditions(found(999), std::nullopt, 899)
                                           << QList<Screen>{{"Café Pilão 500g", "R$ 9,99"}, {"Cartao: R$ 8,99", "R$ 9,99"}};
    // Neither condition changes the second line, which keeps the price that a single unit costs
    // without the card.
    QTest::newRow("both, each with its condition")
        << withConditions(found(999), QuantityPrice{949, 3}, 899)
        << QList<Screen>{{"Café Pilão 500g", "R$ 9,99"}, {"3+ un: R$ 9,49 cada", "R$ 9,99"}, {"Cartao: R$ 8,99", "R$ 9,99"}};
    // Half a kilo doubles each price: 1190 becomes 2380 and 1090 becomes 2180. These two per-kilo
    // screens come after both plain conditions, not next to the one they belong to.
    QTest::newRow("by the kilo: each price per kilo too")
        << withConditions(found(1290, std::nullopt, 2580, "kg"), QuantityPrice{1190, 3}, 1090, 500)
        << QList<Screen>{{"Café Pilão 500g", "R$ 12,90"},   {"R$ 25,80 o kg", "R$ 12,90"},
                         {"3+ un: R$ 11,90 cada", "R$ 12,90"}, {"Cartao: R$ 10,90", "R$ 12,90"},
                         {"3+ un: R$ 23,80/kg", "R$ 12,90"}, {"Cartao: R$ 21,80/kg", "R$ 12,90"}};
    // "120+ un: R$ 99.999,98 cada" is 26 columns wide, and without "cada" it is still 21. So "un"
    // goes as well, which leaves 18.
    QTest::newRow("the widest prices on a condition")
        << withConditions(found(9999999), QuantityPrice{9999998, 120}, 9999997)
        << QList<Screen>{{"Café Pilão 500g", "R$ 99.999,99"}, {"120+: R$ 99.999,98", "R$ 99.999,99"},
                         {"Cartao: R$ 99.999,97", "R$ 99.999,99"}};
    QTest::newRow("on promotion and by the kilo")
        << found(499, 599, 998, "kg")
        << QList<Screen>{{"Café Pilão 500g", "R$ 4,99 OFERTA"},
                         {"Normal: R$ 5,99", "R$ 4,99 ate 31/12"},
                         {"R$ 9,98 o kg", "R$ 4,99 OFERTA"}};
}

void TestCatalogo::offerScreens()
{
    QFETCH(Lookup, lookup);
    QFETCH(QList<Screen>, screens);
    const TerminalLines lines = linesFor(QStringLiteral("1"), lookup);
    // Puts the first screen in front of the later ones, so that the whole sequence is compared in
    // its order.
    const QList<Screen> shown = QList<Screen>{{lines.line1, lines.line2}} + lines.later;
    QCOMPARE(shown, screens);
    for (const Screen &screen : shown) {
        QVERIFY2(screen.line1.size() <= 20 && screen.line2.size() <= 20, qPrintable(screen.line1 + u'|' + screen.line2));
        // Whichever screen is showing, its second line starts with the price to pay; the date,
        // OFERTA or a weight may only follow it.
        QVERIFY(screen.line2.startsWith(formattedPrice(lookup.priceCents)));
    }
}

// Labels of the common Brazilian layouts, with valid check digits but one.
// A code the catalogue lacks whose check digit is wrong was misread or
// mistyped; a UPC-E is found under its UPC-A form; a code the catalogue has is
// shown whatever its digit (a store's own codes).
void TestCatalogo::gs1CodesAsScannersReadThem_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("line2");
    // The first twelve digits, weighted 1 and 3 in turn, add up to 50, a multiple of ten, so the
    // check digit is 0. The next row ends in 1 and is refused.
    QTest::newRow("EAN-13, right digit, not kept") << "7891000100110" << "Nao cadastrado";
    QTest::newRow("EAN-13, wrong digit") << "7891000100111" << "Codigo invalido";
    // Fourteen characters, but the zero in front adds nothing to the sum, so the digit is as wrong
    // as before.
    QTest::newRow("EAN-13 typed with a zero in front, wrong digit") << "07891000100111" << "Codigo invalido";
    QTest::newRow("EAN-8, right digit") << "96385074" << "Nao cadastrado";
    QTest::newRow("EAN-8, wrong digit") << "96385075" << "Codigo invalido";
    QTest::newRow("UPC-A, right digit") << "036000291452" << "Nao cadastrado";
    QTest::newRow("UPC-A, wrong digit") << "036000291453" << "Codigo invalido";
    QTest::newRow("DUN-14, right digit") << "17891000100100" << "Nao cadastrado";
    QTest::newRow("DUN-14, wrong digit") << "17891000100101" << "Codigo invalido";
    // The short form 0 425261 4 stands for the UPC-A 042100005264, stored below without its zero
    // in front as 42100005264. Read as an EAN-8, the same eight digits would have a wrong check
    // digit, so the UPC-E form has to be tried before the code is called invalid.
    QTest::newRow("UPC-E, found as its UPC-A") << "04252614" << "R$ 3,49";
    QTest::newRow("UPC-E, wrong digit") << "04252615" << "Codigo invalido";
    // The weighted sum is 135, which asks for a 5 and not the 0 it ends in. The catalogue has this
    // code, so it is found before the digit matters.
    QTest::newRow("kept with a wrong digit") << "7891234567890" << "R$ 8,99";
    QTest::newRow("a store's own short code") << "1234" << "Nao cadastrado";
    // GTINs have 8, 12, 13 or 14 digits. Eleven digits have no check digit to judge, so the answer
    // is only that the code is not registered.
    QTest::newRow("eleven digits: no GS1 length") << "12345678901" << "Nao cadastrado";
}

void TestCatalogo::gs1CodesAsScannersReadThem()
{
    QFETCH(QString, typed);
    QFETCH(QString, line2);
    const QString path = folder.filePath(QStringLiteral("gs1.db"));
    // Written by the first row that runs and kept for the rest, so that any single row can also be
    // run alone.
    if (!QFile::exists(path))
        QCOMPARE(writeCatalogFile(path, {{"7891234567890", "Feijao", 899}, {"42100005264", "Pasta de dente", 349}}),
                 QString());
    ProductCatalog catalog(path);
    QCOMPARE(linesFor(typed, catalog.find(typed)).line2, line2);
}

// 0,333 kg of cheese at R$ 1,50 the kilo is 49,95 centavos: the till rounds
// it (50) or cuts it (49), and the terminal shows what the till charges.
void TestCatalogo::weightLabelsChargedAsTheTillCharges_data()
{
    QTest::addColumn<ScaleLabelLayout::Rounding>("rounding");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("line2");
    QTest::newRow("rounded, half a centavo up") << ScaleLabelLayout::Rounding::HalfUp << "2000002003335" << "R$ 0,50 0,333kg";
    QTest::newRow("cut") << ScaleLabelLayout::Rounding::Down << "2000002003335" << "R$ 0,49 0,333kg";
    // 1,000 kg at 150 centavos is exactly 150, and cutting must not take a centavo away, as a
    // fraction stored slightly too low would.
    QTest::newRow("cut, a whole centavo") << ScaleLabelLayout::Rounding::Down << "2000002010005" << "R$ 1,50 1,000kg";
}

void TestCatalogo::weightLabelsChargedAsTheTillCharges()
{
    QFETCH(ScaleLabelLayout::Rounding, rounding);
    QFETCH(QString, typed);
    QFETCH(QString, line2);
    const QString path = folder.filePath(QStringLiteral("arredondamento.db"));
    if (!QFile::exists(path))
        QCOMPARE(writeCatalogFile(path, {{"2", "Queijo prato", 150}}), QString());
    QString problem;
    std::optional<ScaleLabelLayout> labels = ScaleLabelLayout::parse(QStringLiteral("20CCCCCPPPPPD"), problem);
    QVERIFY(labels);
    // The rounding is no part of the layout's text: it is set on the layout after parsing and
    // before the catalogue receives it.
    labels->setRounding(rounding);
    // The null second argument is the flag that tells a lookup to stop because the program is
    // leaving. Here there is nothing to stop.
    ProductCatalog catalog(path, nullptr, labels);
    QCOMPARE(linesFor(typed, catalog.find(typed)).line2, line2);
}

// A layout has one character for each of the thirteen digits: fixed digits, C for the item's code,
// V for a price in centavos, P for a weight in grams and D for the check digit.
void TestCatalogo::scaleLabels_data()
{
    QTest::addColumn<QString>("layout"); // empty: labels not read
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");
    // Read as 2, item 000001, price 00998, check digit 7. The label's R$ 9,98 is shown, not the
    // 4990 in the catalogue.
    QTest::newRow("price label, the usual layout") << "2CCCCCCVVVVVD" << "2000001009987" << "Presunto cozido"
                                                   << "R$ 9,98";
    QTest::newRow("typed with a zero in front") << "2CCCCCCVVVVVD" << "02000001009987" << "Presunto cozido"
                                                << "R$ 9,98";
    QTest::newRow("wrong check digit: misread, never a price")
        << "2CCCCCCVVVVVD" << "2000001009986" << "Cod:2000001009986" << "Codigo invalido";
    // The fixed zero separates item 0001 from the price 001234. The row after it gives that
    // position to the item's code instead.
    QTest::newRow("a fixed zero, six price digits") << "2CCCC0VVVVVVD" << "2000100012345" << "Presunto cozido"
                                                    << "R$ 12,34";
    QTest::newRow("five code digits, six price digits") << "2CCCCCVVVVVVD" << "2000010123452" << "Presunto cozido"
                                                        << "R$ 123,45";
    // The same thirteen digits as in the first row, now read as 998 g of item 1: 4990 times 0,998
    // is 4980,02, charged as 4980 centavos.
    QTest::newRow("weight label: weight at the price per kilo")
        << "20CCCCCPPPPPD" << "2000001009987" << "Presunto cozido" << "R$ 49,80 0,998kg";
    QTest::newRow("weight label: half a centavo up") << "20CCCCCPPPPPD" << "2000002003335" << "Queijo prato"
                                                     << "R$ 0,50 0,333kg";
    // The label is well formed, but there is no item 99. The screen shows the code as typed and
    // not the item number taken out of it.
    QTest::newRow("an item the catalogue lacks") << "2CCCCCCVVVVVD" << "2000099009982" << "Cod:2000099009982"
                                                 << "Nao cadastrado";
    // By the layout this would be item 3 at R$ 5,00. The whole code is looked for first, so the
    // catalogue's own R$ 50,00 is shown.
    QTest::newRow("a code the catalogue has is no label") << "2CCCCCCVVVVVD" << "2000003005000" << "Kit churrasco"
                                                          << "R$ 50,00";
    // The check digit 4 is right, so the code is merely unknown and not invalid; only the 21 where
    // the layout wants 20 keeps it from being a label.
    QTest::newRow("another prefix is no label") << "20CCCCCPPPPPD" << "2100001009984" << "Cod:2100001009984"
                                                << "Nao cadastrado";
    QTest::newRow("labels not read") << "" << "2000001009987" << "Cod:2000001009987" << "Nao cadastrado";
}

void TestCatalogo::scaleLabels()
{
    QFETCH(QString, layout);
    QFETCH(QString, typed);
    QFETCH(QString, line1);
    QFETCH(QString, line2);
    const QString path = folder.filePath(QStringLiteral("balanca.db"));
    if (!QFile::exists(path)) {
        QCOMPARE(writeCatalogFile(path, {{"1", "Presunto cozido", 4990},
                                         {"2", "Queijo prato", 150},
                                         {"2000003005000", "Kit churrasco", 5000}}),
                 QString());
    }
    QString problem;
    std::optional<ScaleLabelLayout> labels;
    // An assignment on purpose: QVERIFY then checks that the optional holds a layout. With an
    // empty text it stays unset, and the catalogue reads no labels.
    if (!layout.isEmpty())
        QVERIFY(labels = ScaleLabelLayout::parse(layout, problem));
    ProductCatalog catalog(path, nullptr, labels);
    const TerminalLines lines = linesFor(typed, catalog.find(typed));
    QCOMPARE(lines.line1, line1);
    QCOMPARE(lines.line2, line2);
}

namespace {

// A scale label's 12 digits with their check digit.
QString withCheckDigit(const QString &first12)
{
    // For 200000700998 the weighted sum is 69, so 1 is added and the label is 2000007009981.
    return first12 + QString::number(Gtin::checkDigitOf(first12));
}

} // namespace

// Promotions as a store's own system may have written them: days in either
// form, days missing, a promotional price of zero; on a weighed item, its
// prices for the label's weight.
void TestCatalogo::promotionsAsTheCatalogHoldsThem_data()
{
    // A promotion is judged by the current day, so its days are laid around today; fixed dates
    // would make the rows fail once they had passed.
    const QDate today = QDate::currentDate();
    const auto iso = [&today](int offset) { return today.addDays(offset).toString(Qt::ISODate); };
    const auto brazilian = [&today](int offset) { return today.addDays(offset).toString(QStringLiteral("dd/MM/yyyy")); };
    const QString until = today.addDays(1).toString(QStringLiteral("dd/MM"));
    const QString path = folder.filePath(QStringLiteral("promocoes.db"));
    QFile::remove(path);
    // Product 4 has the same yesterday and tomorrow as product 1, written the Brazilian way, and
    // product 3 mixes both forms. Product 2 has no first day, 5 costs zero on promotion, and 7 and
    // 8 are sold by weight through labels.
    QCOMPARE(runSql(path, {QStringLiteral("CREATE TABLE produtos (codigo TEXT PRIMARY KEY, descricao TEXT, "
                                          "preco_centavos INTEGER, preco_promocional_centavos INTEGER, "
                                          "promocao_inicio TEXT, promocao_fim TEXT)"),
                           QStringLiteral("INSERT INTO produtos VALUES ('1', 'Cafe', 1290, 990, '%1', '%2'), "
                                          "('2', 'Cafe', 1290, 990, '', '%2'), ('3', 'Cafe', 1290, 990, '%3', '%4'), "
                                          "('4', 'Cafe', 1290, 990, '%5', '%6'), ('5', 'Cafe', 1290, 0, '%1', '%2'), "
                                          "('7', 'Queijo', 4990, 3990, '%1', '%2'), ('8', 'Picanha', 9999999, NULL, "
                                          "NULL, NULL)")
                               .arg(iso(-1), iso(1), brazilian(10), iso(20), brazilian(-1), brazilian(1))}),
             QString());

    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<Screen>>("screens"); // empty: "Preco indisponivel"
    QTest::addColumn<QString>("note");
    const QString weights = QStringLiteral("20CCCCCPPPPPD");
    QTest::newRow("on today") << weights << "1" << QList<Screen>{{"Cafe", "R$ 9,90 OFERTA"}, {"Normal: R$ 12,90", "R$ 9,90 ate " + until}} << "";
    // Without a first day nobody can tell whether the promotion is on, so the usual price is shown
    // and the note names the days. A promotion that has not started, in the next row, is normal
    // and leaves no note.
    QTest::newRow("no first day: no promotion, said")
        << weights << "2" << QList<Screen>{{"Cafe", "R$ 12,90"}} << "promoção deixada de fora: os dias \"\" e";
    QTest::newRow("days written dd/mm/yyyy, starting later") << weights << "3" << QList<Screen>{{"Cafe", "R$ 12,90"}} << "";
    QTest::newRow("days written dd/mm/yyyy, on today")
        << weights << "4" << QList<Screen>{{"Cafe", "R$ 9,90 OFERTA"}, {"Normal: R$ 12,90", "R$ 9,90 ate " + until}} << "";
    QTest::newRow("a promotional price of zero") << weights << "5" << QList<Screen>{{"Cafe", "R$ 12,90"}} << "";
    // Both prices are worked out for 0,998 kg: 3990 gives 3982 centavos and 4990 gives 4980. The
    // last screen has the promotional price per kilo.
    QTest::newRow("a weight label on promotion: the usual price of that weight")
        << weights << withCheckDigit(QStringLiteral("200000700998"))
        << QList<Screen>{{"Queijo", "R$ 39,82 0,998kg"},
                         {"Normal: R$ 49,80", "R$ 39,82 ate " + until},
                         {"R$ 39,90 o kg", "R$ 39,82 0,998kg"}}
        << "";
    // The ten P digits, with no decimals, read 9999999999 kilos of item 8. At 9999999 centavos the
    // kilo that is about 10^17 centavos, far more than the price line can show, so no price is
    // given.
    QTest::newRow("a weight whose price overflows") << QStringLiteral("2CPPPPPPPPPPD,0")
                                                    << withCheckDigit(QStringLiteral("289999999999")) << QList<Screen>{}
                                                    << "";
}

void TestCatalogo::promotionsAsTheCatalogHoldsThem()
{
    QFETCH(QString, layout);
    QFETCH(QString, typed);
    QFETCH(QList<Screen>, screens);
    QFETCH(QString, note);
    QString problem;
    ProductCatalog catalog(folder.filePath(QStringLiteral("promocoes.db")), nullptr,
                           ScaleLabelLayout::parse(layout, problem));
    const Lookup lookup = catalog.find(typed);
    const TerminalLines lines = linesFor(typed, lookup);
    if (screens.isEmpty()) {
        QCOMPARE(lines.line2, QStringLiteral("Preco indisponivel"));
        // Without a price there are no screens or note to compare, so the row ends here.
        return;
    }
    const QList<Screen> shown = QList<Screen>{{lines.line1, lines.line2}} + lines.later;
    QCOMPARE(shown, screens);
    // Where no note is expected there must be none at all; where one is, only its beginning is
    // compared.
    QVERIFY2(note.isEmpty() ? lookup.note.isEmpty() : lookup.note.startsWith(note), qPrintable(lookup.note));
}

// A valid layout has thirteen characters and a prefix, one run of C, one run of either V or P, and
// a D at the end.
void TestCatalogo::scaleLabelLayouts_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("valid");
    QTest::newRow("price") << "2CCCCCCVVVVVD" << true;
    // Blanks and lower case are taken out before the characters are counted: 2 + 5 + 5 + 1 make
    // thirteen.
    QTest::newRow("weight, with blanks, lower case") << "20 ccccc ppppp d" << true;
    QTest::newRow("weight") << "20CCCCCPPPPPD" << true;
    // The number after the comma is how many decimals the label's value has.
    QTest::newRow("price with one decimal") << "2CCCCCCVVVVVD,1" << true;
    QTest::newRow("twelve letters") << "2CCCCCCVVVVV" << false;
    // Without a fixed prefix nothing would tell a label from any other code of thirteen digits.
    QTest::newRow("no prefix") << "CCCCCCCVVVVVD" << false;
    QTest::newRow("check digit not last") << "2CCCCCCVVVVDX" << false;
    QTest::newRow("two code runs") << "2CCCVVVVVCCCD" << false;
    QTest::newRow("no value") << "2CCCCCCCCCCCD" << false;
    QTest::newRow("price and weight") << "2CCCCVVVPPPPD" << false;
}

void TestCatalogo::scaleLabelLayouts()
{
    QFETCH(QString, layout);
    QFETCH(bool, valid);
    QString problem;
    QCOMPARE(ScaleLabelLayout::parse(layout, problem).has_value(), valid);
    // The reason is filled in exactly when the layout is refused, so a caller may test either one.
    QCOMPARE(problem.isEmpty(), valid);
    if (!valid)
        QVERIFY2(problem.contains(QStringLiteral("não é um formato de etiqueta de balança")), qPrintable(problem));
}

void TestCatalogo::linesForEachAnswer_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");
    QTest::newRow("found") << "7891234567890" << "Arroz Tipo 1 5kg" << "R$ 24,90";
    QTest::newRow("typed with a leading zero") << "07891234567890" << "Arroz Tipo 1 5kg" << "R$ 24,90";
    // The row is stored as 000042: the zeros are ignored on the stored side as well as on the
    // typed one.
    QTest::newRow("stored with leading zeros") << "42" << "Bala de goma" << "R$ 0,10";
    // "Biscoito recheado chocolate" would be 27 columns wide, so the first screen stops after 17.
    // The rest goes to a later screen, which this test does not look at.
    QTest::newRow("long description, its first part") << "1" << "Biscoito recheado" << "R$ 1.234,56";
    QTest::newRow("not found") << "99" << "Cod:99" << "Nao cadastrado";
    QTest::newRow("not a code") << "1/2" << "Cod:1/2" << "Nao cadastrado";
    // An empty entry is answered like an unknown code, with nothing after "Cod:".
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
void TestCatalogo::replacedFileIsReadWithinASecond()
{
    const QString path = folder.filePath(QStringLiteral("trocado.db"));
    QCOMPARE(writeCatalogFile(path, {{"10", "Cafe 500g", 1599}}), QString());
    ProductCatalog catalog(path);
    QCOMPARE(catalog.open(), QString());
    QElapsedTimer sinceLookedAt;
    sinceLookedAt.start();
    QCOMPARE(catalog.find(QStringLiteral("10")).priceCents, 1599);

    // Written in full under another name first, so that a reader finds either the whole old file
    // or the whole new one. The catalogue that is already open keeps reading the old file even
    // after its name is gone.
    const QString next = folder.filePath(QStringLiteral("trocado.db.novo"));
    QCOMPARE(writeCatalogFile(next, {{"10", "Cafe 500g", 1799}, {"11", "Cha 10 saches", 450}}), QString());
    // The C function replaces an existing target in one step. QFile::rename refuses when the
    // target exists.
    QVERIFY(::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) == 0);
    // The file is looked at once a second at most: the old one answers until then.
    const qint64 priceNow = catalog.find(QStringLiteral("10")).priceCents;
    // On a slow machine the second may already be over, and then either price would be right. The
    // old one is demanded only with 100 ms to spare.
    if (sinceLookedAt.elapsed() < ProductCatalog::IdentityCheckIntervalMs - 100)
        QCOMPARE(priceNow, 1599);
    // A full interval after the last lookup the file is due to be looked at again, so the next
    // lookup has to see the new one.
    QTest::qWait(ProductCatalog::IdentityCheckIntervalMs);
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
    // No lookup was made between open() and the renaming, and this first one must already notice
    // that the file is gone instead of answering from the open connection.
    const Lookup gone = catalog.find(QStringLiteral("10"));
    QCOMPARE(gone.result, Lookup::Result::Unavailable);
    QVERIFY2(gone.error.contains(path), qPrintable(gone.error));
    QVERIFY(QFile::rename(path + QStringLiteral(".fora"), path));
    // The same object recovers by itself, without another open() and without waiting.
    QCOMPARE(catalog.find(QStringLiteral("10")).result, Lookup::Result::Found);
}

// What a store's system may have written into a column that keeps whatever it
// is given: only whole centavos that the price line shows whole are a price.
void TestCatalogo::onlyWholeCentavosInRangeArePrices_data()
{
    // Holds an SQL literal pasted into the INSERT, so the quotes matter: 1290 is stored as an
    // integer and '1290' as text.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("line2");
    QTest::newRow("whole centavos") << "1290" << "R$ 12,90";
    QTest::newRow("the largest the line shows") << "9999999999999" << "R$ 99.999.999.999,99";
    QTest::newRow("text with a comma") << "'12,90'" << "Preco indisponivel";
    QTest::newRow("digits as text") << "'1290'" << "Preco indisponivel";
    QTest::newRow("a fraction") << "12.9" << "Preco indisponivel";
    QTest::newRow("negative") << "-1290" << "Preco indisponivel";
    QTest::newRow("beyond any integer") << "1e30" << "Preco indisponivel";
    QTest::newRow("R$ 100 billion, wider than the line") << "10000000000000" << "Preco indisponivel";
    QTest::newRow("null") << "NULL" << "Preco indisponivel";
    // A zero is taken as a price nobody has filled in; shown, it would promise the product for
    // nothing.
    QTest::newRow("zero, never R$ 0,00") << "0" << "Preco indisponivel";
    QTest::newRow("one centavo") << "1" << "R$ 0,01";
}

void TestCatalogo::onlyWholeCentavosInRangeArePrices()
{
    QFETCH(QString, stored);
    QFETCH(QString, line2);
    const QString path = folder.filePath(QStringLiteral("precos-%1.db").arg(QTest::currentDataTag()));
    // preco_centavos is declared without a type, so SQLite stores each value as it is given. With
    // INTEGER it would turn '1290' into a number and the text row would prove nothing.
    QCOMPARE(runSql(path, {QStringLiteral("CREATE TABLE produtos (codigo TEXT PRIMARY KEY, descricao TEXT, "
                                          "preco_centavos)"),
                           QStringLiteral("INSERT INTO produtos VALUES ('10', 'Cafe 500g', %1)").arg(stored)}),
             QString());
    ProductCatalog catalog(path);
    // The check at start accepts the untyped column: a bad price makes its own product
    // unavailable, not the whole catalogue.
    QCOMPARE(catalog.check().problem, QString());
    const Lookup lookup = catalog.find(QStringLiteral("10"));
    const TerminalLines lines = linesFor(QStringLiteral("10"), lookup);
    QCOMPARE(lines.line2, line2);
    QVERIFY(lines.line2.size() <= 20);
    if (lookup.result == Lookup::Result::Unavailable)
        QVERIFY2(lookup.error.contains(QStringLiteral("não é um número inteiro de centavos")), qPrintable(lookup.error));
}

void TestCatalogo::controlCharactersNeverReachTheDisplay_data()
{
    // In these short texts a control character becomes one blank of its own, so three in a row
    // leave three blanks.
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("line1");
    QTest::newRow("escape") << "Cafe\x1b[2J 500g" << "Cafe [2J 500g";
    QTest::newRow("bell, form feed, tab") << "Cafe\a\f\t500g" << "Cafe   500g";
    // The literal is split because a \x escape takes in every hexadecimal digit that follows and
    // would swallow the 500 as well.
    QTest::newRow("backspace and delete") << "Cafe\b\x7f" "500g" << "Cafe  500g";
    // The length of 10 is given because fromUtf8 would otherwise stop at the NUL and the test
    // would never see it.
    QTest::newRow("NUL, which would cut the line") << QString::fromUtf8("Cafe\0 500g", 10) << "Cafe  500g";
    QTest::newRow("line breaks") << "Cafe\r\n500g" << "Cafe  500g";
    QTest::newRow("C1 control") << QStringLiteral("Caf\u0085e") << "Caf e";
    QTest::newRow("accents kept") << "Café Pilão 500g" << "Café Pilão 500g";
}

void TestCatalogo::controlCharactersNeverReachTheDisplay()
{
    QFETCH(QString, description);
    QFETCH(QString, line1);
    const TerminalLines lines = linesFor(QStringLiteral("10"), {Lookup::Result::Found, description, 1599, {}});
    QCOMPARE(lines.line1, line1);
}

// 0123 and 123 are one code to the terminals: the row written as the schema
// says (no zeros in front) is the product, whichever the database returns
// first, and the check at start names the pair.
void TestCatalogo::codeWrittenWithoutZerosWinsAndTheOthersAreNamed()
{
    const QString path = folder.filePath(QStringLiteral("duplicados.db"));
    // The two wrong rows are written first, so a lookup that took the first match would show
    // "Errado".
    QCOMPARE(writeCatalogFile(path, {{"0123", "Errado", 99999},
                                     {"00000000000123", "Errado tambem", 88888},
                                     {"123", "Certo", 100},
                                     {"0456", "So com zero", 450}}),
             QString());
    ProductCatalog catalog(path);
    const CatalogCheck checked = catalog.check();
    QCOMPARE(checked.problem, QString());
    // Each row with zeros is named together with the plain one it clashes with. 0456 has no such
    // partner and must not be mentioned.
    QVERIFY2(checked.warning.contains(QStringLiteral("0123 e 123")) && checked.warning.contains(QStringLiteral("00000000000123 e 123"))
                 && !checked.warning.contains(QStringLiteral("0456")) && checked.warning.contains(path),
             qPrintable(checked.warning));
    for (const QString &typed : {QStringLiteral("123"), QStringLiteral("0123"), QStringLiteral("00000000000123")}) {
        const Lookup lookup = catalog.find(typed);
        QCOMPARE(lookup.description, QStringLiteral("Certo"));
        QCOMPARE(lookup.priceCents, 100);
    }
    // With no row written 456, the one with a zero is still found: zeros in front only lose when
    // there is a choice.
    QCOMPARE(catalog.find(QStringLiteral("456")).description, QStringLiteral("So com zero"));

    const QString clean = folder.filePath(QStringLiteral("sem-duplicados.db"));
    QCOMPARE(writeCatalogFile(clean, {{"123", "Certo", 100}, {"0456", "So com zero", 450}}), QString());
    QCOMPARE(ProductCatalog(clean).check().warning, QString());
}

// A "catalogue" whose every lookup would run forever: the check at start and
// each lookup give up at their deadline, and a program leaving stops one at once.
void TestCatalogo::neverEndingCatalogIsStoppedByItsDeadline()
{
    const QString path = folder.filePath(QStringLiteral("sem-fim.db"));
    QCOMPARE(writeNeverEndingCatalog(path), QString());
    // The check must give up by itself, with the limit of 2,5 s in its text.
    const CatalogCheck checked = ProductCatalog(path).check();
    QVERIFY2(checked.problem.contains(QStringLiteral("não respondeu em 2,5 s")),
             qPrintable(checked.problem));

    ProductCatalog catalog(path);
    // Opening works, since the file is a proper database; only reading its rows never ends.
    QCOMPARE(catalog.open(), QString());
    const Lookup lookup = catalog.find(QStringLiteral("0"));
    QCOMPARE(lookup.result, Lookup::Result::Unavailable);
    QVERIFY2(lookup.error.contains(QStringLiteral("não respondeu")), qPrintable(lookup.error));

    // Declared before the catalogue that is given its address, so it is still there for as long as
    // the catalogue may read it. It is atomic because another thread sets it.
    std::atomic<bool> leaving = false;
    ProductCatalog leftBehind(path, &leaving);
    QCOMPARE(leftBehind.open(), QString());
    QElapsedTimer clock;
    clock.start();
    // find blocks this thread, so another one has to raise the flag. The 100 ms let the lookup get
    // under way first, so that a running statement is stopped and not one that has yet to begin.
    std::unique_ptr<QThread> leave(QThread::create([&] {
        QThread::msleep(100);
        leaving = true;
    }));
    leave->start();
    QCOMPARE(leftBehind.find(QStringLiteral("0")).result, Lookup::Result::Unavailable);
    // A QThread must have finished before it is destroyed, or Qt aborts the program.
    leave->wait();
    // Less time than the deadline has passed, so it was the flag that ended the lookup. The result
    // alone would not show this, since it is Unavailable either way.
    QVERIFY2(clock.elapsed() < ProductCatalog::StatementDeadlineMs, qPrintable(QString::number(clock.elapsed())));
}

// Codes come faster than a slow catalogue answers: of the codes a terminal
// finished while one lookup ran, only the last one is looked up next.
void TestCatalogo::onlyTheLatestCodeOfATerminalIsLookedUp()
{
    const QString path = folder.filePath(QStringLiteral("lento.db"));
    QCOMPARE(writeCatalogFile(path, {{"1", "Primeiro", 100}, {"4", "Quarto", 400}, {"5", "Outro terminal", 500}}),
             QString());
    PriceLookups lookups(path);
    // The spy is connected before the first request. The waits below keep this thread's event loop
    // running, so answers sent from another thread can arrive.
    QSignalSpy done(&lookups, &PriceLookups::lookedUp);
    {
        // Holds up lookups in the file until the end of this block, which makes the catalogue slow
        // for a known time.
        CatalogWriterLock writer(path);
        lookups.ask(0, QStringLiteral("1"));
        QTest::qWait(100); // its lookup waits for the lock
        // These come while the lookup of 1 is stuck. Each replaces the one before it as terminal
        // 0's latest, so 2 and 3 are passed over.
        for (const char *code : {"2", "3", "4"})
            lookups.ask(0, QString::fromLatin1(code));
        // Each terminal has its own latest code: this request does not push out terminal 0's 4.
        lookups.ask(1, QStringLiteral("5"));
        QTest::qWait(200);
    }
    QVERIFY(QTest::qWaitFor([&] { return done.size() >= 3; }, 5000));
    // Waits on after the third answer, so that a lookup of 2 or 3 made by mistake would still turn
    // up in the list.
    QTest::qWait(200);
    QStringList asked;
    for (const QList<QVariant> &signal : std::as_const(done))
        asked << QStringLiteral("%1:%2").arg(signal.at(0).toInt()).arg(signal.at(1).toString());
    // The 1 was already being looked up and is still reported. After it come only terminal 0's
    // last code and terminal 1's one code, in the order they were asked.
    QCOMPARE(asked, (QStringList{"0:1", "0:4", "1:5"}));
    // What terminal 0 shows belongs to its last code, not to the 1 that was answered first.
    QCOMPARE(lookups.linesToShow(0), (TerminalLines{QStringLiteral("Quarto"), QStringLiteral("R$ 4,00")}));
}

// Runs the tests with a QCoreApplication, which gives the waits and signals their event loop
// without needing a display.
QTEST_GUILESS_MAIN(TestCatalogo)
#include "tst_catalogo.moc"
