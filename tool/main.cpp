// lumicador-catalogo: imports a store system's product export into the
// catalogue the terminals read (a SQLite file or a PostgreSQL URL), and looks
// a code up as a terminal would.
//   lumicador-catalogo importar PRODUTOS.csv CATALOGO [--ignorar-erros] [--loja LOJA]
//   lumicador-catalogo consultar CATALOGO CODIGO [--loja LOJA]
//   lumicador-catalogo relatorio [--desde DATA] [--csv] [REGISTRO...]
//   lumicador-catalogo relatorio --rede CATALOGO [--desde DATA] [--csv] [--silencio MINUTOS]
// Exit codes: 0 done, 1 bad rows, 2 usage or file errors, 3 code not found,
// 4 imported with rows left out (--ignorar-erros).

#include "base/consoletext.h"
#include "base/librarysearch.h"
#include "base/qttranslations.h"
#include "base/reporttext.h"
#include "catalogo/comparacao/tillcomparison.h"
#include "catalogo/conexao/catalogsource.h"
#include "catalogo/conexao/passwordfile.h"
#include "catalogo/conexao/pgconnection.h"
#include "catalogo/consulta/formato.h"
#include "catalogo/consulta/productcatalog.h"
#include "catalogo/consulta/storeprices.h"
#include "catalogo/importacao/csvreader.h"
#include "catalogo/importacao/importer.h"
#include "rede/chainreport.h"
#include "registro/eventlog.h"
#include "registro/logplace.h"
#include "registro/relatorio.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <utility>

namespace {

// Scripts and scheduled imports act on these numbers, and the help text lists them, so a change
// here must be made there too.
constexpr int done = 0, badRows = 1, usageOrFile = 2, notFound = 3, rowsLeftOut = 4;
// Shares 1 with badRows; which one is meant follows from the command that was run.
constexpr int priceDiffers = 1; // comparar: terminal and till disagree

// These are free functions, without the tr() of a QObject, so the context is given by hand. A text
// without a translation comes back as written, in Portuguese.
QString tr(const char *text)
{
    return QCoreApplication::translate("lumicador-catalogo", text);
}

// "1 produto importado", "3 produtos importados".
QString counted(std::size_t count, const QString &one, const QString &many)
{
    // Zero takes the plural: "0 linhas recusadas".
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

// Adds the line end, so callers pass their text without one.
void say(FILE *stream, const QString &text)
{
    printText(stream, text + u'\n');
}

// A bar on stderr, once the work has taken more than a second.
class ProgressBar
{
public:
    // Called for progress as often as the import likes. It draws nothing in the first second,
    // nothing while the total is 0, which would be divided by, and nothing within 100 ms of the
    // last drawing, unless the rows are all done: the full bar is not held back by that interval.
    void update(qint64 doneRows, qint64 total)
    {
        if (m_clock.elapsed() < 1000 || total == 0
            || (m_lastDrawn.isValid() && m_lastDrawn.elapsed() < 100 && doneRows < total))
            return;
        m_lastDrawn.start();
        const int width = 40;
        // doneRows must lie between 0 and total. At 250 of 1000 rows 10 of the 40 places are
        // filled, and 25% is shown.
        const int filled = static_cast<int>(width * doneRows / total);
        // The carriage return with no line end draws each bar over the last, and leaves the cursor
        // on the bar's line until finish() is called.
        std::fprintf(stderr, "\r[%s%s] %3lld%%", QByteArray(filled, '#').constData(),
                     QByteArray(width - filled, '.').constData(), doneRows * 100 / total);
        m_drawn = true;
    }
    // Must come before other text goes to the terminal, which would otherwise run on from the bar.
    // A second call, or one with no bar drawn, writes nothing, and a later update() may draw
    // again.
    void finish()
    {
        if (std::exchange(m_drawn, false))
            std::fputc('\n', stderr);
    }
    double seconds() const { return m_clock.elapsed() / 1000.0; }

private:
    // Started along with the object, since elapsed() means nothing on a timer that was not
    // started. The wait before the first bar and the time in the summary both count from here.
    QElapsedTimer m_clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    // Left unstarted until the first bar is drawn, which is why update() asks isValid() before it
    // reads the time.
    QElapsedTimer m_lastDrawn;
    bool m_drawn = false;
};

// The notes hold the first rows in full and the number of them all. With 25 rows counted and 10
// kept, ten lines are listed and then "e outras 15".
void listRows(const RowNotes &notes)
{
    for (const RowProblem &row : notes.first)
        say(stderr, tr("  linha %1: %2").arg(row.line).arg(row.reason));
    if (notes.count > notes.first.size())
        say(stderr, tr("  e outras %1.").arg(notes.count - notes.first.size()));
}

// Not an error: such descriptions show in parts on the terminal's line 1.
void warnOfLongDescriptions(const ImportReport &checked)
{
    if (checked.longDescriptions.count == 0)
        return;
    say(stderr, tr("Aviso: %1 de mais de 20 caracteres, sem descrição reduzida: o terminal as mostra em partes, uma "
                   "por segundo. Uma coluna \"descrição reduzida\" na exportação as evita.")
                    .arg(counted(checked.longDescriptions.count, tr("descrição"), tr("descrições"))));
    listRows(checked.longDescriptions);
}

// Not an error either: the rows are imported without what could not be read.
void warnOfOptionalColumns(const ImportReport &checked)
{
    if (checked.warnings.count == 0)
        return;
    say(stderr, tr("Aviso: %1 sem a promoção ou o preço por unidade, que não se puderam ler:")
                    .arg(counted(checked.warnings.count, tr("produto importado"), tr("produtos importados"))));
    listRows(checked.warnings);
}

// A SQLite 3 database opens with these 15 characters and a zero byte. The length is given as 16 to
// take in the literal's closing zero, which QByteArray would leave out if it measured the text
// itself. A file that is missing, unreadable or shorter gives false.
bool isSqliteFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16);
}

// The two files the wrong way round, told before anything is read or written:
// a SQLite file given as the export, or a file that is no SQLite catalogue
// (an export, say) given as the catalogue it would replace.
QString swappedArguments(const QString &csvPath, const QString &catalogPath)
{
    const QString order = tr("primeiro a exportação de produtos, depois o catálogo: "
                             "lumicador-catalogo importar PRODUTOS.csv CATALOGO.db");
    if (isSqliteFile(csvPath))
        return tr("%1 é um catálogo SQLite, não uma exportação de produtos. A ordem é %2.").arg(csvPath, order);
    const QFileInfo catalog(catalogPath);
    // A path with no file yet, or with an empty one, is a fine place for a new catalogue, and a
    // PostgreSQL URL is no file to be replaced; so just a file with something in it that is not
    // SQLite is refused.
    if (catalog.isFile() && catalog.size() > 0 && !isSqliteFile(catalogPath)
        && CatalogSource::parse(catalogPath).kind == CatalogSource::Kind::SQLite)
        return tr("%1 não é um catálogo SQLite, e seria substituído. A ordem é %2.").arg(catalogPath, order);
    return {};
}

// Runs the import and turns its report into messages and an exit code. The order of the tests
// matters: an export that cannot be read ends it first, then the bad rows are listed, then come a
// failed write, bad rows without --ignorar-erros and an import of nothing. What lies past these
// has changed the catalogue, so the warnings and the summary are said there.
int import(const QString &csvPath, const QString &catalogPath, bool ignoreErrors, const QString &store)
{
    if (const QString swapped = swappedArguments(csvPath, catalogPath); !swapped.isEmpty()) {
        say(stderr, swapped);
        return usageOrFile;
    }
    ProgressBar progress;
    const ImportReport checked = importCatalog(
        csvPath, catalogPath, ignoreErrors, [&progress](qint64 n, qint64 total) { progress.update(n, total); }, store,
        [&progress](const QString &waiting) {
            // Closes the bar's line first, as this message can come in the middle of the import.
            progress.finish();
            say(stderr, waiting);
        });
    progress.finish();
    if (!checked.unreadable.isEmpty()) {
        say(stderr, checked.unreadable);
        return usageOrFile;
    }
    // Listed before the outcome is known, so the rows are told whether the import failed, was
    // refused or went on without them.
    for (const RowProblem &problem : checked.problems)
        say(stderr, tr("linha %1: %2").arg(problem.line).arg(problem.reason));
    if (!checked.error.isEmpty()) {
        say(stderr, tr("Falha na importação (o catálogo não foi alterado): %1").arg(checked.error));
        return usageOrFile;
    }
    // One bad row is enough to leave the whole catalogue as it was, unless the caller agreed to
    // lose such rows.
    if (!checked.problems.empty() && !ignoreErrors) {
        say(stderr,
            tr("%1: o catálogo %2 não foi alterado. "
               "Corrija-as, ou use --ignorar-erros para importar só as linhas boas.")
                .arg(counted(checked.problems.size(), tr("linha com erro"), tr("linhas com erro")), catalogPath));
        return badRows;
    }
    // An export with no product in it is not a success: a scheduled import should show it and not
    // end with 0.
    if (checked.imported == 0) {
        say(stderr, tr("Nenhum produto em %1: o catálogo %2 não foi alterado.").arg(csvPath, catalogPath));
        return badRows;
    }
    warnOfOptionalColumns(checked);
    if (store.isEmpty()) // a store's prices keep the chain's descriptions
        warnOfLongDescriptions(checked);
    if (!checked.note.isEmpty())
        say(stderr, checked.note);
    const QString imported = store.isEmpty()
                                 ? counted(checked.imported, tr("produto importado"), tr("produtos importados"))
                                 : counted(checked.imported, tr("preço importado"), tr("preços importados"))
                                       + tr(" para a loja %1").arg(store);
    // The result goes to stdout, the warnings above to stderr, so the two can be kept apart. A
    // line reads like "120 produtos importados, 2 linhas recusadas, em 0.4 s."
    say(stdout, tr("%1, %2, em %3 s.")
                    .arg(imported, counted(checked.problems.size(), tr("linha recusada"), tr("linhas recusadas")),
                         QString::number(progress.seconds(), 'f', 1)));
    // Problems can remain at this point only with --ignorar-erros; the code then tells that rows
    // were left out.
    return checked.problems.empty() ? done : rowsLeftOut;
}

// The labels' layout and rounding as the program takes them; false, said, when wrong.
bool labelsAsSet(const std::optional<QString> &layout, const QString &rounding, std::optional<ScaleLabelLayout> &labels)
{
    // A layout that was not given and one given empty are different cases, which is why it travels
    // as an optional down to fromSetting.
    if (QString problem; !ScaleLabelLayout::fromSetting(layout, labels, problem)) {
        say(stderr, tr("--etiqueta: %1.").arg(problem));
        return false;
    }
    // Compared letter for letter, so the caller trims the value and puts it in lower case first.
    // Empty means that the option was not given.
    if (!rounding.isEmpty() && rounding != u"arredondar" && rounding != u"truncar") {
        say(stderr, tr("--etiqueta-arredondamento é arredondar ou truncar, como o caixa da loja cobra, não \"%1\".")
                        .arg(rounding));
        return false;
    }
    // Labels may come back empty, with no layout to set a rounding on. "arredondar" changes
    // nothing, being the default.
    if (labels && rounding == u"truncar")
        labels->setRounding(ScaleLabelLayout::Rounding::Down);
    return true;
}

// The moment the comparison is of: --em DIA [HORA], or now.
std::optional<QDateTime> comparisonMoment(const QString &day, const QString &hour)
{
    // Without a day the hour is not looked at; main lets an hour through only together with --em.
    if (day.isEmpty())
        return QDateTime::currentDateTime();
    const QDate date = promotionDay(day);
    // A day alone is taken at noon. "H:mm" reads both 9:05 and 10:30; 25:00 gives an invalid time
    // and so no moment, which main reports.
    const QTime time = hour.isEmpty() ? QTime(12, 0) : QTime::fromString(hour, QStringLiteral("H:mm"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

// Compares the till's prices with the catalogue's at one moment. The result is 0 when they agree,
// 1 when they differ and 2 when the comparison could not be made, so a script can tell a wrong
// price from a wrong file.
int compare(const QString &tillPath, const QString &catalogPath, const std::optional<QString> &layout,
            const QString &rounding, const QString &store, const QDateTime &at, bool asCsv)
{
    std::optional<ScaleLabelLayout> labels;
    if (!labelsAsSet(layout, rounding, labels))
        return usageOrFile;
    const TillComparison compared = compareWithTill(tillPath, catalogPath, store, labels, at);
    // Rows that could not be read are told on stderr and left out; they do not end the comparison,
    // and the CSV on stdout stays free of them.
    for (const RowProblem &problem : compared.read.problems)
        say(stderr, tr("%1, linha %2: %3 (não comparada)").arg(tillPath).arg(problem.line).arg(problem.reason));
    if (!compared.error.isEmpty()) {
        say(stderr, compared.error);
        return usageOrFile;
    }
    if (asCsv)
        std::fputs(compared.csv().toUtf8().constData(), stdout); // UTF-8, as the till's tools read it
    else
        printText(stdout, compared.text());
    return compared.agree() ? done : priceDiffers;
}

// Takes the same steps as a terminal: the catalogue finds the code, linesFor makes the screens,
// and these are printed even when nothing was found, since the terminal has something to show then
// as well.
int lookUp(const QString &catalogPath, const QString &code, const std::optional<QString> &layout, const QString &store)
{
    std::optional<ScaleLabelLayout> labels;
    // This command has no rounding option to pass, so the layout's own rounding stands.
    if (!labelsAsSet(layout, {}, labels))
        return usageOrFile;
    ProductCatalog catalog(catalogPath, nullptr, labels, store);
    if (const QString problem = catalog.open(); !problem.isEmpty()) {
        say(stderr, problem);
        return usageOrFile;
    }
    const Lookup lookup = catalog.find(code);
    const TerminalLines lines = linesFor(code, lookup);
    say(stdout, lines.line1);
    say(stdout, lines.line2);
    // A blank line parts one screen from the next, so the first two lines of the output are the
    // first screen.
    for (const Screen &next : lines.later) // what the terminal shows a second later, and so on
        say(stdout, u'\n' + next.line1 + u'\n' + next.line2);
    // Has no default, so a compiler that warns of unhandled enumerators points here when a result
    // is added. Unavailable leaves the switch to have its cause printed.
    switch (lookup.result) {
    case Lookup::Result::Found:
        return done;
    case Lookup::Result::NotFound:
    case Lookup::Result::InvalidCode:
        return notFound;
    case Lookup::Result::Unavailable:
        break;
    }
    say(stderr, lookup.error);
    return usageOrFile;
}

// The program's log files, oldest first.
QStringList logFiles()
{
    const QDir folder(LogPlace::find().folder);
    QStringList files;
    // Oldest first comes from the sort by name.
    for (const QString &name : folder.entryList({QStringLiteral("lumicador-*.log")}, QDir::Files, QDir::Name)) {
        // The wildcard also takes names with something else than a day in the middle; those give
        // no valid day and are passed over.
        if (EventLog::dayOfFile(name).isValid())
            files << folder.filePath(name);
    }
    return files;
}

// No value means that the text was wrong and that this has been said already. With no --desde the
// date made from the empty text goes through, so callers test the optional and not the date inside
// it.
std::optional<QDate> sinceDay(const QString &since)
{
    const QDate from = dayFromText(since);
    if (!since.isEmpty() && !from.isValid()) {
        say(stderr, tr("Data inválida: \"%1\". Escreva-a como 31/12/2026 ou 2026-12-31.").arg(since));
        return std::nullopt;
    }
    return from;
}

// What the stores reported to the head office's server.
int chainReport(const QString &server, const QString &since, bool csv, const QString &silence)
{
    const std::optional<QDate> from = sinceDay(since);
    if (!from)
        return usageOrFile;
    // toLongLong gives 0 both for "0" and for text that is no number, so the flag is needed to
    // know; less than a minute is refused along with it.
    bool minutesRead = false;
    const qint64 minutes = silence.toLongLong(&minutesRead);
    if (!minutesRead || minutes < 1) {
        say(stderr, tr("--silencio é em minutos, um número inteiro como 60, não \"%1\".").arg(silence));
        return usageOrFile;
    }
    const CatalogSource source = CatalogSource::parse(server);
    // From here each step runs only while error is empty: the kind of address, the connection, the
    // reading. The first that fails gives the one message printed below.
    QString error =
        source.kind == CatalogSource::Kind::PostgreSQL
            ? source.error
            : tr("--rede é o servidor da rede, postgresql://[usuário@]servidor[:porta]/banco, não \"%1\"").arg(server);
    PgConnection db(source.params);
    // The deadline bounds the wait for a server that does not answer.
    if (error.isEmpty() && !db.open(ProductCatalog::ConnectDeadlineMs))
        error = db.error();
    // read() gets the error by reference and can fill it, so it is looked at once more before the
    // report is used.
    const ChainReport report = error.isEmpty() ? ChainReport::read(db, *from, error) : ChainReport{};
    if (!error.isEmpty()) {
        say(stderr, tr("Os relatórios das lojas não puderam ser lidos: %1").arg(error));
        return usageOrFile;
    }
    // Taken once and in UTC, so the silences are measured to the same moment whatever the zone of
    // this machine. The default of 60 minutes goes on as 3600 seconds.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    printText(stdout, csv ? report.csv(now, minutes * 60) : report.text(now, minutes * 60));
    return done;
}

// Reads log lines from the files named, or from the program's own log folder when none is, and
// prints a summary by day.
int report(QStringList files, const QString &since, bool csv)
{
    const std::optional<QDate> from = sinceDay(since);
    if (!from)
        return usageOrFile;
    if (files.isEmpty())
        files = logFiles();
    // One LookupReport takes the lines of all the files, and the days are asked of it after the
    // last.
    LookupReport lookups(*from);
    for (const QString &path : files) {
        // For "-" the QFile has no name and is opened on the stdin handle instead, so the output
        // of another command can be piped in.
        QFile file(path == u"-" ? QString() : path);
        const bool opened = path == u"-" ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
        if (!opened) {
            say(stderr, tr("Não foi possível ler %1: %2").arg(path, file.errorString()));
            // One file that cannot be read ends the command before anything is printed: totals
            // without it would look complete.
            return usageOrFile;
        }
        QTextStream lines(&file);
        // Goes line by line, so a long log is not held in memory whole.
        for (QString line; lines.readLineInto(&line);)
            lookups.read(line);
    }
    const QList<DayReport> days = lookups.days();
    printText(stdout, csv ? reportCsv(days) : reportText(days));
    return done;
}

} // namespace

// Sets the process up, reads the options, refuses a bad store code and then picks the command by
// its word and the number of words after it. A combination that matches no command falls through
// to the usage text and exit code 2.
int main(int argc, char *argv[])
{
    restrictLibrarySearch(); // before anything is loaded by name
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumicador-catalogo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LUMICADOR_VERSION));
    installQtTranslations(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        tr("Catálogo de produtos do Lumicador.\n\n"
           "  importar PRODUTOS.csv CATALOGO.db   importa a exportação do sistema da loja\n"
           "  consultar CATALOGO.db CODIGO        mostra as duas linhas que o terminal exibiria (e, depois\n"
           "                                      de uma linha em branco, cada tela seguinte)\n"
           "  comparar PDV.csv CATALOGO.db        cada código cujo preço no terminal não é o do caixa (a\n"
           "                                      exportação de preços do caixa), o de maior diferença\n"
           "                                      primeiro, e os que o terminal não tem\n"
           "  relatorio [REGISTRO...]             resume, por dia, as consultas registradas pelo Lumicador\n"
           "                                      (por padrão, os arquivos da pasta de registro; - lê da\n"
           "                                      entrada, como a saída de journalctl -o cat)\n"
           "  relatorio --rede CATALOGO           o mesmo das lojas todas, pelo que mandaram ao servidor\n\n"
           "CATALOGO é um arquivo SQLite ou postgresql://[usuário@]servidor[:porta]/banco; a senha do\n"
           "PostgreSQL vem de %1 (ou PGPASSFILE) ou de PGPASSWORD, nunca da URL.\n\n"
           "Códigos de saída: 0 feito, 1 linhas com erro, 2 uso ou arquivo com problema,\n"
           "3 código não cadastrado (consultar), 4 importado sem as linhas com erro (--ignorar-erros);\n"
           "comparar: 0 terminal e caixa de acordo, 1 não.")
            .arg(passwordFileName()));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption ignoreErrors(
        QStringLiteral("ignorar-erros"),
        tr("Importa as linhas boas mesmo havendo linhas com erro (e termina com "
           "código 4, para que uma importação agendada mostre que houve linhas de fora)."));
    const QCommandLineOption since(QStringLiteral("desde"), tr("relatorio: só os dias a partir desta data."),
                                   tr("data"));
    const QCommandLineOption csv(QStringLiteral("csv"), tr("relatorio: em CSV (separado por ;), para planilhas."));
    const QCommandLineOption layout(QStringLiteral("etiqueta"),
                                    tr("consultar: formato das etiquetas de balança, como o do lumicador "
                                       "(2CCCCCCVVVVVD, o padrão; \"nenhuma\" não lê etiquetas)."),
                                    tr("formato"));
    const QCommandLineOption store(QStringLiteral("loja"),
                                   tr("importar: a exportação é da loja com este código, e seus preços valem só "
                                      "para ela, no lugar dos da rede (catálogo postgresql://); consultar: mostra "
                                      "o que os terminais dessa loja mostram."),
                                   tr("código"));
    const QCommandLineOption chain(QStringLiteral("rede"),
                                   tr("relatorio: o que as lojas mandaram ao servidor da rede (relatorio-rede = sim), "
                                      "lido como a matriz: por loja, o último sinal, as consultas por dia e os "
                                      "terminais em silêncio; os códigos não cadastrados nas lojas todas."),
                                   tr("catálogo"));
    // With a default here, chainReport gets "60" when the option is not given and needs no case
    // for an empty text.
    const QCommandLineOption silence(QStringLiteral("silencio"),
                                     tr("relatorio --rede: minutos sem consultas, com a loja aberta, para um terminal "
                                        "ser dado como talvez fora de serviço (60)."),
                                     tr("minutos"), QStringLiteral("60"));
    const QCommandLineOption rounding(QStringLiteral("etiqueta-arredondamento"),
                                      tr("comparar: como o caixa leva o preço de uma etiqueta de peso a centavos, "
                                         "arredondar (o padrão) ou truncar, como o lumicador."),
                                      tr("modo"));
    const QCommandLineOption at(QStringLiteral("em"),
                                tr("comparar: os preços do dia (2026-12-31 ou 31/12/2026; a hora pode vir depois, "
                                   "como 10:30), no lugar dos de agora."),
                                tr("dia"));
    // One parser serves all the commands, so an option that a command does not use is accepted and
    // has no effect there, as --csv with importar.
    parser.addOptions({ignoreErrors, since, csv, layout, rounding, store, chain, silence, at});
    parser.addPositionalArgument(QStringLiteral("comando"), tr("importar, consultar, comparar ou relatorio"));
    // parse() and not process(), which would end the program by itself with code 1 on a wrong
    // option, and 1 means bad rows here. For the same reason help and version are handled by hand
    // below.
    if (!parser.parse(app.arguments())) {
        say(stderr, parser.errorText());
        return usageOrFile;
    }
    // showHelp() and showVersion() end the process, so nothing after them runs.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(done);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    // value() is empty both for a missing option and for one given empty, and an empty store means
    // the whole chain. A script with --loja "$LOJA" and the variable unset would thus replace the
    // chain's prices, so this is caught before any command runs.
    if (parser.isSet(store) && parser.value(store).isEmpty()) {
        say(stderr, tr("--loja veio vazio: dê o código da loja (como 12 ou SP-03); sem --loja, a importação "
                       "troca os preços da rede toda."));
        return usageOrFile;
    }
    if (parser.isSet(store) && !StorePrices::isStoreCode(parser.value(store))) {
        say(stderr, tr("--loja: o código da loja tem de 1 a 20 letras, dígitos, - ou _ (como 12 ou SP-03), não \"%1\".")
                        .arg(parser.value(store)));
        return usageOrFile;
    }
    // value(0) gives an empty text when there are no words, where [0] would be out of range.
    const QStringList words = parser.positionalArguments();
    const QString command = words.value(0);
    // The number of words is tested before words[1] and words[2] are read, which need them to be
    // there.
    if (command == u"importar" && words.size() == 3)
        return import(words[1], words[2], parser.isSet(ignoreErrors), parser.value(store));
    // isSet() keeps an absent --etiqueta, which means the default layout, apart from one given
    // with an empty value.
    if (command == u"consultar" && words.size() == 3)
        return lookUp(words[1], words[2],
                      parser.isSet(layout) ? std::optional<QString>(parser.value(layout)) : std::nullopt,
                      parser.value(store));
    // An option takes a single value, so in "--em 31/12/2026 10:30" the hour arrives as a fourth
    // word. It is allowed only with --em; without it a fourth word is a mistake and leads to the
    // usage text.
    if (command == u"comparar" && (words.size() == 3 || (words.size() == 4 && parser.isSet(at)))) {
        const std::optional<QDateTime> moment = comparisonMoment(parser.value(at), words.value(3));
        if (!moment) {
            // Shows the day and the hour as typed; trimmed() drops the blank that the join leaves
            // when no hour was given.
            say(stderr, tr("--em: dê o dia como 2026-12-31 ou 31/12/2026, e a hora, se quiser, como 10:30; não \"%1\".")
                            .arg(QStringList{parser.value(at), words.value(3)}.join(u' ').trimmed()));
            return usageOrFile;
        }
        return compare(words[1], words[2],
                       parser.isSet(layout) ? std::optional<QString>(parser.value(layout)) : std::nullopt,
                       parser.value(rounding).trimmed().toLower(), parser.value(store), *moment, parser.isSet(csv));
    }
    // The catalogue is the value of --rede, not a word of its own, so the command stands alone.
    // Log files named beside --rede match neither this test nor the next, and end in the usage
    // text.
    if (command == u"relatorio" && parser.isSet(chain) && words.size() == 1)
        return chainReport(parser.value(chain), parser.value(since), parser.isSet(csv), parser.value(silence));
    // mid(1) drops the command's own word; what is left, perhaps nothing, is the list of logs.
    if (command == u"relatorio" && !parser.isSet(chain))
        return report(words.mid(1), parser.value(since), parser.isSet(csv));
    say(stderr, tr("Uso: lumicador-catalogo importar PRODUTOS.csv CATALOGO.db [--ignorar-erros] [--loja LOJA]\n"
                   "     lumicador-catalogo consultar CATALOGO.db CODIGO [--loja LOJA]\n"
                   "     lumicador-catalogo comparar PDV.csv CATALOGO.db [--loja LOJA] [--em DIA [HORA]] [--csv]\n"
                   "     lumicador-catalogo relatorio [--desde DATA] [--csv] [REGISTRO...]\n"
                   "     lumicador-catalogo relatorio --rede CATALOGO [--desde DATA] [--csv] [--silencio MINUTOS]\n"
                   "Veja --help."));
    return usageOrFile;
}
