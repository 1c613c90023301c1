/*
 * Builds a small store in a temporary home, spoils it in a chosen way and compares the setup
 * checklist with what that state should produce. Qt Test calls init() before each test and each
 * data row, so a case starts from a fresh home, environment and catalogue. The in-process cases go
 * through check(), which writes a settings file, loads it as a command line would and hands the
 * result to checkSetup(). Cases about the exit status or a served port use programChecks(), which
 * runs the built program as a child; the child inherits the XDG folders that init() set.
 */
#include "app/commandline.h"
#include "app/setupaccount.h"
#include "app/setupcheck.h"
#include "catalogo/catalogfile.h"
#include "base/runtimefolder.h"
#include "harness/recorder.h"
#include "app/settingsfiles.h"
#include "harness/testsound.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// A store's setup checked as the service would use it: a good one passes
// whole; each broken one is named on its line with what to do.
class TestSetupCheck : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void aGoodSetupPasses();
    void aBrokenSetupNamesItsFix_data();
    void aBrokenSetupNamesItsFix();
    void theProgramSaysSoInItsExitStatus_data();
    void theProgramSaysSoInItsExitStatus();
    void aPortThisProgramServesIsAsItShouldBe();
    void theVoiceIsChecked_data();
    void theVoiceIsChecked();

private:
    QList<SetupLine> check(const QByteArray &settings, const QStringList &driver = {Recorder::besideTests()});
    QString programChecks(const QString &settingsFile, int *exitCode);

    // init() puts a new folder here for each row; the assignment deletes the previous one with its
    // files.
    std::unique_ptr<QTemporaryDir> home;
    QString catalog;
};

// A store set up by the book: a settings file naming a catalogue, an
// autostart entry, a log folder of the user's.
void TestSetupCheck::init()
{
    home = std::make_unique<QTemporaryDir>();
    QCOMPARE(::chmod(QFile::encodeName(home->path()).constData(), 0700), 0);
    // Set in the test process itself, so checkSetup() sees these folders directly and child
    // programs inherit them. A row may overwrite one, as the log row does with XDG_STATE_HOME,
    // because the next init() sets it again.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home->filePath(QStringLiteral("run"))));
    QVERIFY(QDir().mkdir(home->filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home->filePath(QStringLiteral("config"))));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home->filePath(QStringLiteral("state"))));
    // systemd sets this for processes whose output goes to the journal; without it, a test run
    // started by a service looks like one from a terminal.
    qunsetenv("JOURNAL_STREAM");
    writeFile(home->filePath(QStringLiteral("config/autostart/lumicador-autostart.desktop")),
              "[Desktop Entry]\nType=Application\nName=Lumicador\nExec=lumicador --iniciar\n");
    catalog = home->filePath(QStringLiteral("produtos.db"));
    // These two rows are the "2 produtos" that aGoodSetupPasses() expects. An empty string means
    // the file was written.
    QCOMPARE(writeCatalogFile(catalog, {{"42", "Chocolate", 1234}, {"7", "Café", 899}}), QString());
}

QList<SetupLine> TestSetupCheck::check(const QByteArray &settings, const QStringList &driver)
{
    const QString file = home->filePath(QStringLiteral("lumicador.conf"));
    writeFile(file, settings);
    const CommandLine line =
        CommandLine::load({QStringLiteral("lumicador"), QStringLiteral("--verificar"), QStringLiteral("--config"), file},
                          {});
    return checkSetup(line, driver, {});
}

void TestSetupCheck::aGoodSetupPasses()
{
    const QList<SetupLine> lines = check("catalogo = " + catalog.toUtf8() + "\nporta = 3bc\n");
    const QString text = checklist(lines);
    for (const SetupLine &line : lines)
        QVERIFY2(line.ok, qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("catálogo: 2 produtos, importado em ")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("porta 3BC: livre")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("lumicador-autostart.desktop")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("Tudo certo.\n")), qPrintable(text));
}

void TestSetupCheck::aBrokenSetupNamesItsFix_data()
{
    QTest::addColumn<QString>("broken");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("fix");
    QTest::newRow("a line the settings file refuses") << "settings" << "configurações"
                                                      << "linha 2: \"prota\" não é uma configuração";
    QTest::newRow("no driver") << "no driver" << "driver" << "Instale o driver UlmexLpt";
    QTest::newRow("a driver others could have put there") << "open driver" << "driver" << "pode ser alterado";
    // This row's settings name no port, so 378 is also the expected default. The process number
    // differs from run to run, so the expected text stops before it.
    QTest::newRow("the port served by another program") << "port" << "porta 378" << "(processo ";
    QTest::newRow("the catalogue missing") << "catalogue" << "catálogo" << "não existe";
    QTest::newRow("a copy's folder others can write") << "copy" << "cópia local" << "outros usuários podem gravar";
    // The state folder is put below /dev/null, a device and no folder, so making it fails even for
    // root.
    QTest::newRow("a log folder that cannot be made") << "log" << "registro" << "faça dele o dono da pasta";
    QTest::newRow("nothing starts it at login") << "autostart" << "início" << "lumicador-autostart.desktop para";
}

void TestSetupCheck::aBrokenSetupNamesItsFix()
{
    QFETCH(QString, broken);
    QFETCH(QString, subject);
    QFETCH(QString, fix);
    QByteArray settings = "catalogo = " + catalog.toUtf8() + '\n';
    QStringList driver{Recorder::besideTests()};
    // Declared outside its branch because destroying a QProcess kills the process it started,
    // which must still be running when check() looks at the port.
    QProcess otherProgram;
    if (broken == u"settings")
        settings += "prota = 3bc\n";
    else if (broken == u"no driver")
        driver = QStringList{home->filePath(QStringLiteral("nada/libUlmexLpt.so"))};
    else if (broken == u"open driver") {
        const QString open = home->filePath(QStringLiteral("aberta"));
        QVERIFY(QDir().mkdir(open));
        // The mode needs its own chmod because mkdir's is cut by the umask: with 022, 0777 would
        // become 0755 and others could not write.
        QCOMPARE(::chmod(QFile::encodeName(open).constData(), 0777), 0);
        driver = QStringList{open + QStringLiteral("/libUlmexLpt.so")};
        QVERIFY(QFile::copy(Recorder::besideTests(), driver.first()));
    } else if (broken == u"port") {
        // Another program holds the port's lock, its number written in it.
        const QString lock = RuntimeFolder::find().path + QStringLiteral("/lumicador-porta-378.lock");
        // flock takes the lock without waiting (-n) and runs sh with the lock file still open. The
        // path after the script becomes $0, so echo writes the shell's process number into the
        // file. exec then turns that same process into sleep, which keeps the number valid and the
        // inherited lock held.
        otherProgram.start(QStringLiteral("flock"), {QStringLiteral("-n"), lock, QStringLiteral("sh"), QStringLiteral("-c"),
                                                     QStringLiteral("echo $$ > \"$0\"; exec sleep 30"), lock});
        QVERIFY(otherProgram.waitForStarted());
        // waitForStarted() tells no more than that flock was launched. A file with content shows
        // that the lock was taken and the number written.
        QTRY_VERIFY(QFileInfo(lock).size() > 0);
    }
    else if (broken == u"catalogue")
        settings = "catalogo = " + home->filePath(QStringLiteral("nao-existe.db")).toUtf8() + '\n';
    else if (broken == u"copy") {
        const QString shared = home->filePath(QStringLiteral("compartilhada"));
        QVERIFY(QDir().mkdir(shared));
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
        // This replaces the file catalogue with a server one. The server need not answer: the
        // assertions below look for the "cópia local" line and do not ask that the others be ok.
        settings = "catalogo = postgresql://loja@127.0.0.1:9/lumicador\ncopia-local = " + shared.toUtf8()
                   + "/copia.db\n";
    } else if (broken == u"log")
        qputenv("XDG_STATE_HOME", "/dev/null/estado");
    else if (broken == u"autostart")
        QVERIFY(QFile::remove(home->filePath(QStringLiteral("config/autostart/lumicador-autostart.desktop"))));

    const QList<SetupLine> lines = check(settings, driver);
    const QString text = checklist(lines);
    // Found by subject, not position. The test against end() must stay first in the condition
    // below, or a missing line would be dereferenced.
    const auto named = std::find_if(lines.begin(), lines.end(),
                                    [&](const SetupLine &line) { return line.subject == subject; });
    QVERIFY2(named != lines.end() && !named->ok && named->said.contains(fix), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("ERRO  %1: ").arg(subject)), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("Tudo certo")), qPrintable(text));
}

void TestSetupCheck::theVoiceIsChecked_data()
{
    QTest::addColumn<QByteArray>("outputs");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("one stereo output") << QByteArray()
                                       << QStringList{"ok    voz: o sintetizador /usr/bin/espeak-ng fala com a voz pt-br",
                                                      "ok    voz: terminal 0 no canal esquerdo de default",
                                                      "ok    voz: terminal 1 no canal direito de default"};
    // One output opens and the other does not, so each terminal must get its own verdict within
    // the same checklist.
    QTest::newRow("an output of each terminal's, one missing")
        << QByteArray("voz-saida-0 = own0\nvoz-saida-1 = nosuch\n")
        << QStringList{"ok    voz: terminal 0 em own0", "ERRO  voz: terminal 1 em nosuch: a saída de som nosuch não abriu"};
}

void TestSetupCheck::theVoiceIsChecked()
{
    QFETCH(QByteArray, outputs);
    QFETCH(QStringList, said);
    QVERIFY(TestSound::useDevicesIn(home->path()));
    const QString text = checklist(check("catalogo = " + catalog.toUtf8() + "\nvoz = sim\n" + outputs));
    for (const QString &line : said)
        QVERIFY2(text.contains(line), qPrintable(text));
}

// The program itself, with no display: the checklist on standard output and
// the exit status a script can test.
void TestSetupCheck::theProgramSaysSoInItsExitStatus_data()
{
    QTest::addColumn<bool>("good");
    QTest::newRow("a good setup") << true;
    QTest::newRow("a missing catalogue") << false;
}

// The program's own checklist, run with no display; its exit status in
// `exitCode` (-1 when it did not end).
QString TestSetupCheck::programChecks(const QString &settingsFile, int *exitCode)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Removed as well because a value such as offscreen, set for the test run, would let a program
    // that needs a display start anyway and hide the problem.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LUMICADOR), {QStringLiteral("--verificar"), QStringLiteral("--config"), settingsFile});
    *exitCode = program.waitForFinished(20000) ? program.exitCode() : -1;
    return QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError());
}

void TestSetupCheck::theProgramSaysSoInItsExitStatus()
{
    QFETCH(bool, good);
    const QString file = home->filePath(QStringLiteral("lumicador.conf"));
    writeFile(file, "catalogo = " + (good ? catalog : home->filePath(QStringLiteral("x.db"))).toUtf8() + '\n');
    int exitCode = -1;
    const QString output = programChecks(file, &exitCode);
    QCOMPARE(exitCode, good ? 0 : 1);
    QVERIFY2(output.contains(good ? QStringLiteral("Tudo certo.") : QStringLiteral("ERRO  catálogo: ")),
             qPrintable(output));
}

// A store already serving (its autostart entry, its user service): the port
// held by the very program checking is as it should be, and the program is
// named by its process.
void TestSetupCheck::aPortThisProgramServesIsAsItShouldBe()
{
    const QString file = home->filePath(QStringLiteral("lumicador.conf"));
    writeFile(file, "catalogo = " + catalog.toUtf8() + "\nporta = 2f8\n");
    QProcess serving;
    serving.setProcessChannelMode(QProcess::ForwardedChannels);
    serving.start(QStringLiteral(LUMICADOR), {QStringLiteral("--servico"), QStringLiteral("--config"), file});
    QVERIFY(serving.waitForStarted());
    // The number is read while the service runs, as processId() gives 0 after it ends. The newline
    // closes it, so process 123 does not match a line about process 1234.
    const QString served = QStringLiteral("ok    porta 2F8: servida por este Lumicador, processo %1\n")
                               .arg(serving.processId());
    QString output;
    int exitCode = -1;
    // The service needs time to take the port, so the checklist is run again until it names that
    // process, at most 100 times with a 100 ms wait before each. `output` and `exitCode` both keep
    // the last run's result.
    for (int tries = 0; tries < 100 && !output.contains(served); ++tries) {
        QTest::qWait(100);
        output = programChecks(file, &exitCode);
    }
    // Stopped before the results are judged, because a failed check returns from the function at
    // once.
    serving.terminate();
    QVERIFY(serving.waitForFinished(10000));
    QVERIFY2(output.contains(served), qPrintable(output));
    QCOMPARE(exitCode, 0);
}

QTEST_MAIN(TestSetupCheck)
#include "tst_setupcheck.moc"
