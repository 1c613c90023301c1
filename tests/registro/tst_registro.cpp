/*
 * Follows the log from the writing of a line to the report made of it. EventLog puts dated lines
 * in the file of their day and drops old files, and lookupRecordOf() turns a line worded by
 * Evento::consulta() back into its fields. The catalogue tool is run as a separate process on log
 * files or on standard input. Each function ending in _data fills the table of rows that Qt Test
 * feeds to the test of the same name. The report test lays down its log as literal text, so a
 * change to the file names or the wording of lines must be made there too.
 */
#include "registro/eventlog.h"
#include "registro/eventos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The program's log: a file a day, a month of them kept; its lookup lines
// read back; and the report the catalogue tool makes of them.
class TestRegistro : public QObject
{
    Q_OBJECT

private slots:
    void aFileADayAMonthKept();
    void lookupLinesReadBack_data();
    void lookupLinesReadBack();
    void reportOfTheDays_data();
    void reportOfTheDays();

private:
    static QString contents(const QString &path);
};

// A file that cannot be opened gives an empty string, so a missing log shows up as a failed
// comparison in the caller.
QString TestRegistro::contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TestRegistro::aFileADayAMonthKept()
{
    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("registro")); // made when first written
    QVERIFY(QDir().mkpath(folder));
    const QDate today(2026, 1, 31);
    // The edge of the month: with today 31 January, the file of 1 January (30 days back) must go
    // and that of 2 January (29 back) must stay, which makes 30 days with today. A file without a
    // log's name is left alone whatever its age.
    for (const QString &name : {EventLog::fileName(today.addDays(-30)), EventLog::fileName(today.addDays(-29)),
                                QStringLiteral("notas.txt")}) {
        QFile old(folder + u'/' + name);
        QVERIFY(old.open(QIODevice::WriteOnly));
    }
    {
        EventLog log(folder);
        // One log object crosses midnight here: the time passed in, not the clock, picks the file,
        // so two seconds apart land in two files.
        log.write(Evento::servicoTerminado(), QDateTime(today.addDays(-1), QTime(23, 59, 59)));
        // A line break inside an event would split it into two log lines. Breaks and tabs become
        // spaces, and the escape character is spelled out as \x1B.
        log.write(QStringLiteral("linha\ncom\tquebra\x1b[2J"), QDateTime(today, QTime(0, 0, 1)));
        log.write(Evento::servicoTerminado(), QDateTime(today, QTime(10, 0)));
    }
    QCOMPARE(QDir(folder).entryList(QDir::Files),
             (QStringList{EventLog::fileName(today.addDays(-29)), EventLog::fileName(today.addDays(-1)),
                          EventLog::fileName(today), QStringLiteral("notas.txt")}));
    QCOMPARE(contents(folder + u'/' + EventLog::fileName(today.addDays(-1))),
             QStringLiteral("2026-01-30 23:59:59 serviço terminado\n"));
    QCOMPARE(contents(folder + u'/' + EventLog::fileName(today)),
             QStringLiteral("2026-01-31 00:00:01 linha com quebra\\x1B[2J\n2026-01-31 10:00:00 serviço terminado\n"));

    // Every lookup of the store is in it: nobody but its user and group reads it.
    const QFileDevice::Permissions others = QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The folder was made by plain mkpath() above, with whatever rights the umask left, so the log
    // has to narrow a folder it finds already there.
    QCOMPARE(QFileInfo(folder).permissions() & others, QFileDevice::Permissions());
    // The group may read the file but not write to it; others get nothing.
    QCOMPARE(QFile::permissions(folder + u'/' + EventLog::fileName(today)) & (others | QFileDevice::WriteGroup),
             QFileDevice::Permissions());

    // Appended to, never truncated, when the program starts again that day.
    EventLog(folder).write(Evento::servicoTerminado(), QDateTime(today, QTime(11, 0)));
    // Two lines from before and one from the new log object, which is destroyed at the end of its
    // statement, before the file is read.
    QVERIFY(contents(folder + u'/' + EventLog::fileName(today)).count(u'\n') == 3);
}

void TestRegistro::lookupLinesReadBack_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("isLookup");
    QTest::addColumn<int>("terminal");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("result");
    // The day must match the one lookupLinesReadBack() compares with, as it is not a column of the
    // table.
    const QDateTime at(QDate(2026, 12, 13), QTime(10, 31, 5));
    // The text after the time comes from Evento::consulta() itself, so new wording there that
    // lookupRecordOf() does not follow fails these rows.
    const auto line = [&at](int terminal, const char *code, const Lookup &lookup) {
        return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + Evento::consulta(terminal, QString::fromLatin1(code), lookup);
    };
    using R = Lookup::Result;
    QTest::newRow("found") << line(0, "7891000100103", {R::Found, "Arroz, tipo 1", 2490, {}}) << true << 0
                           << "7891000100103" << int(R::Found);
    Lookup noted{R::Found, "Cafe", 1290, {}};
    noted.note = QStringLiteral("promoção deixada de fora: os dias \"\" e \"2026-12-20\" não são datas");
    QTest::newRow("found, with what its row could not say") << line(0, "1", noted) << true << 0 << "1" << int(R::Found);
    // Pins the written form too: 1290 cents appear as R$ 12,90, with the note after them in
    // brackets.
    QVERIFY(line(0, "1", noted).endsWith(QStringLiteral("R$ 12,90 (") + noted.note + u')'));
    // Leading zeros do not come back: fourteen typed digits are read as 123.
    QTest::newRow("not found, typed with zeros") << line(1, "00000000000123", {R::NotFound, {}, 0, {}}) << true << 1
                                                 << "123" << int(R::NotFound);
    // The reason holds commas, brackets and even the word for a found product. The result must
    // come from its place after the code, not from a search of the whole line.
    QTest::newRow("unavailable, a reason with commas")
        << line(0, "42", {R::Unavailable, {}, 0, "o catálogo p.db não respondeu, (2,5 s), encontrado"}) << true << 0
        << "42" << int(R::Unavailable);
    // An operator's message may read like a lookup, here "consulta: terminal 0", yet the line is
    // still a service start. In the rows that are not lookups the last three columns are fillers,
    // never compared.
    QTest::newRow("a start") << at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss "))
                                    + Evento::servicoIniciado({"378", "500", "consulta: terminal 0", "B", "p.db"})
                             << false << 0 << "" << 0;
    QTest::newRow("a cut line") << QStringLiteral("2026-12-13 10:31:05 consulta: terminal 0, cód") << false << 0 << ""
                                << 0;
    // A result word that is not known gives no record, rather than some default result.
    QTest::newRow("an unknown result") << QStringLiteral("2026-12-13 10:31:05 consulta: terminal 0, código 1, talvez")
                                       << false << 0 << "" << 0;
}

void TestRegistro::lookupLinesReadBack()
{
    QFETCH(QString, line);
    QFETCH(bool, isLookup);
    QFETCH(int, terminal);
    QFETCH(QString, code);
    QFETCH(int, result);
    const std::optional<LookupRecord> record = lookupRecordOf(line);
    QCOMPARE(record.has_value(), isLookup);
    // Reached without a record just in the rows that expect none; the comparison above has already
    // ended the others.
    if (!record)
        return;
    QCOMPARE(record->day, QDate(2026, 12, 13));
    QCOMPARE(record->terminal, terminal);
    QCOMPARE(record->code, code);
    QCOMPARE(int(record->result), result);
}

namespace {

// Two days of a store, as the program logs them.
const char twoDays[] = "2026-12-12 09:00:00 serviço iniciado: porta 378, timeout 500, mensagem 1 \"A\", mensagem 2 \"B\", catálogo p.db\n"
                       "2026-12-12 09:01:00 consulta: terminal 0, código 1, encontrado, R$ 1,00\n"
                       "2026-12-12 09:02:00 consulta: terminal 1, código 99, não cadastrado\n"
                       "2026-12-13 08:00:00 consulta: terminal 0, código 1, encontrado, R$ 1,00\n"
                       "2026-12-13 08:01:00 consulta: terminal 0, código 77, não cadastrado\n"
                       "2026-12-13 08:02:00 consulta: terminal 1, código 0088, não cadastrado\n"
                       "2026-12-13 08:03:00 consulta: terminal 1, código 88, não cadastrado\n"
                       "2026-12-13 08:04:00 catálogo indisponível: sem resposta\n"
                       "2026-12-13 08:05:00 consulta: terminal 1, código 5, indisponível (sem resposta)\n"
                       "2026-12-13 08:06:00 consulta: terminal 0, código 7891000100111, código inválido\n";

} // namespace

void TestRegistro::reportOfTheDays_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    // On the 13th, codes 1, 77, 0088, 88, 5 and the invalid one make 6 lookups, and 1 found of 6
    // is 16,7%. Codes 0088 and 88 count as one product, hence its 2 times. The service start and
    // the catalogue's own line are not lookups.
    QTest::newRow("every day, from the log folder")
        << QStringList{} << 0
        << "12/12/2026: 2 consultas, 50,0% encontradas, 1 não cadastrada, 0 indisponíveis.\n"
           "  Códigos não cadastrados, os mais procurados primeiro:\n"
           "    99              1 vez\n"
           "13/12/2026: 6 consultas, 16,7% encontradas, 3 não cadastradas, 1 indisponível, 1 de código inválido.\n"
           "  Códigos não cadastrados, os mais procurados primeiro:\n"
           "    88              2 vezes\n"
           "    77              1 vez\n";
    // The day given is itself included. Each code not found gets a row that repeats the day's
    // figures, so adding up the rows would count the day twice.
    QTest::newRow("since a day, as a spreadsheet")
        << QStringList{"--desde", "13/12/2026", "--csv"} << 0
        << "data;consultas;encontradas;percentual_encontradas;nao_cadastradas;indisponiveis;codigo_nao_cadastrado;vezes\n"
           "2026-12-13;6;1;16,7;3;1;88;2\n"
           "2026-12-13;6;1;16,7;3;1;77;1\n";
    QTest::newRow("from standard input, as journalctl gives it")
        << QStringList{"--desde", "2026-12-14", "-"} << 0 << "Nenhuma consulta no registro.\n";
    // A bad argument ends with code 2 and nothing on standard output; the reason goes to standard
    // error.
    QTest::newRow("a bad date") << QStringList{"--desde", "ontem"} << 2 << "";
    QTest::newRow("a missing file") << QStringList{"/nao/existe.log"} << 2 << "";
}

void TestRegistro::reportOfTheDays()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QTemporaryDir state;
    const QString folder = state.filePath(QStringLiteral("lumicador"));
    QVERIFY(QDir().mkpath(folder));
    const QByteArray log(twoDays);
    // The first mention of the second day is the start of its first line, so the cut falls between
    // whole lines.
    const qsizetype secondDay = log.indexOf("2026-12-13");
    for (const auto &[name, part] : {std::pair{"lumicador-2026-12-12.log", log.left(secondDay)},
                                     std::pair{"lumicador-2026-12-13.log", log.mid(secondDay)}}) {
        QFile file(folder + u'/' + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(part);
    }
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the tool at the temporary folder instead of the user's own logs. The rest of the
    // environment is copied because setProcessEnvironment() replaces it whole.
    environment.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(CATALOG_TOOL), QStringList{QStringLiteral("relatorio")} + arguments);
    tool.write(log);
    // The log is offered on standard input in every row, though just the "-" row asks for it.
    // Without this close, a tool reading to the end of its input would wait until the time limit.
    tool.closeWriteChannel();
    QVERIFY(tool.waitForFinished(20000));
    // Read before the exit code is checked, so that a failure can print what the tool said.
    const QString error = QString::fromUtf8(tool.readAllStandardError());
    QVERIFY2(tool.exitCode() == exitCode, qPrintable(error));
    QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()), output);
    // Standard error must be empty on success and must say something on failure.
    QCOMPARE(error.isEmpty(), exitCode == 0);
}

QTEST_GUILESS_MAIN(TestRegistro)
#include "tst_registro.moc"
