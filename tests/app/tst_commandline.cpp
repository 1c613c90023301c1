/*
 * Checks the command line at two levels. Most tests call CommandLine::parse() or load() in this
 * process, look at the result and, where window texts matter, apply it to a new FrmLumicador and
 * read the fields. The others start the built programs and check the exit code and what they
 * print. Settings files are written into temporary folders and handed to load() as its list of
 * places or through --config, so the machine's own settings play no part in those tests.
 * Throughout, 0 is the exit code of success and 2 that of a refused command line or settings file.
 */
#include "app/settingsfiles.h"
#include "app/commandline.h"
#include "app/frmlumicador.h"
#include "app/settingsfile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The program's command line: what it prints and how it ends, and the texts
// and start it gives the window.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once before the tests. A slot whose name ends in _data fills
    // the table for the slot without that ending, which then runs once for each row, so the two
    // names must match.
    void initTestCase();
    void parses_data();
    void parses();
    void optionsSetTheWindowsTexts();
    void settingsFiles_data();
    void settingsFiles();
    void theGuidesExampleIsRead();
    void settingsFilesOthersCouldWriteAreRefused_data();
    void settingsFilesOthersCouldWriteAreRefused();
    void settingsWinInOrder();
    void aStoresSetupTellsTheTerminalsWhenStopped_data();
    void aStoresSetupTellsTheTerminalsWhenStopped();
    void portAndTimeoutAsTechniciansWriteThem_data();
    void portAndTimeoutAsTechniciansWriteThem();
    void settingsThatNeedOthers_data();
    void settingsThatNeedOthers();
    void theProgramPrintsAndEnds_data();
    void theProgramPrintsAndEnds();
    void simulatorRefusesAPortItCannotRead_data();
    void simulatorRefusesAPortItCannotRead();
    void answersNeedNoDisplay_data();
    void answersNeedNoDisplay();
};


void TestCommandLine::initTestCase()
{
    // The --version row of parses() expects "lumicador 1.0". Without a name set here, Qt would use
    // the test executable's.
    QCoreApplication::setApplicationName(QStringLiteral("lumicador"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
}

void TestCommandLine::parses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("run");
    QTest::addColumn<int>("exitCode");
    // Error messages are Portuguese, and rows hold just a telling part of them. An empty text is
    // contained in any output, so rows that use it check the other columns alone.
    QTest::addColumn<QString>("said"); // in the output or the error
    // No arguments at all is a valid start, not a usage error.
    QTest::newRow("nothing") << QStringList{} << true << 0 << "";
    QTest::newRow("--help") << QStringList{"--help"} << false << 0 << "--mensagem1 <texto>";
    QTest::newRow("-h") << QStringList{"-h"} << false << 0 << "--iniciar";
    QTest::newRow("--version") << QStringList{"--version"} << false << 0 << "lumicador 1.0";
    QTest::newRow("unknown option") << QStringList{"--cor", "azul"} << false << 2 << "cor";
    QTest::newRow("missing value") << QStringList{"--porta"} << false << 2 << "porta";
    QTest::newRow("a stray argument") << QStringList{"378"} << false << 2 << "378";
    QTest::newRow("every option") << QStringList{"--porta", "3bc", "--timeout", "250", "--mensagem1", "Bem-vindo",
                                                 "--mensagem2", "Loja 7", "--catalogo", "/tmp/p.db", "--iniciar"}
                                  << true << 0 << "";
    QTest::newRow("a store's code") << QStringList{"--loja", "SP-03"} << true << 0 << "";
    // The refusal quotes the value, so an empty one shows up as a pair of quotes.
    QTest::newRow("an empty store's code") << QStringList{"--loja", ""} << false << 2 << "não \"\"";
    QTest::newRow("a store's code with a blank") << QStringList{"--loja", "12 34"} << false << 2 << "\"12 34\"";
    // The capital T is deliberate input: the value is accepted although the refusal below spells
    // it in lower case.
    QTest::newRow("weight labels cut to the centavo") << QStringList{"--etiqueta-arredondamento", "Truncar"} << true << 0 << "";
    QTest::newRow("weight labels neither rounded nor cut") << QStringList{"--etiqueta-arredondamento", "metade"}
                                                           << false << 2 << "arredondar ou truncar";
    QTest::newRow("the store card's name") << QStringList{"--cartao", "Clube Boa"} << true << 0 << "";
    // This name has 28 characters where the message allows 1 to 10; "Clube Boa" above has 9 and
    // passes.
    QTest::newRow("a card's name wider than the display leaves room for") << QStringList{"--cartao", "Cartao Fidelidade Boa Compra"}
                                                                       << false << 2 << "de 1 a 10 caracteres";
    QTest::newRow("not reporting, said so") << QStringList{"--relatorio-rede", "não"} << true << 0 << "";
    QTest::newRow("reporting neither yes nor no") << QStringList{"--relatorio-rede", "talvez"} << false << 2
                                                  << "sim ou não";
    // Two volumes, one for each terminal; the rows below go past the range with 120 and past the
    // number of terminals with three values.
    QTest::newRow("a voice, with a catalogue") << QStringList{"--voz", "--catalogo", "/tmp/p.db", "--voz-volume", "80 60"}
                                               << true << 0 << "";
    QTest::newRow("a volume too loud") << QStringList{"--voz-volume", "120"} << false << 2 << "de 0 a 100";
    QTest::newRow("three volumes") << QStringList{"--voz-volume", "80 60 40"} << false << 2 << "um para cada";
    // The \t is a tab, the control character this row is about; the 0 after it is an ordinary
    // digit.
    QTest::newRow("an output with a control character") << QStringList{"--voz-saida-0", "hw:1\t0"} << false << 2
                                                         << "saída da voz";
}

void TestCommandLine::parses()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, run);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    // The list starts with the program's name, as argv does, so the row's arguments begin at the
    // second place.
    const CommandLine line = CommandLine::parse(QStringList{QStringLiteral("lumicador")} + arguments);
    QCOMPARE(line.run, run);
    QCOMPARE(line.exitCode, exitCode);
    QVERIFY2((line.output + line.error).contains(said), qPrintable(line.output + line.error));
    // An error text and a non-zero exit code come together or not at all. Help and version do not
    // run the window either, but their text is in output and error stays empty.
    QCOMPARE(line.error.isEmpty(), exitCode == 0);
}

// Named options replace the window's texts and the rest keep what the window opens with.
void TestCommandLine::optionsSetTheWindowsTexts()
{
    FrmLumicador window;
    CommandLine::parse({QStringLiteral("lumicador"), QStringLiteral("--porta"), QStringLiteral("3bc"),
                        QStringLiteral("--mensagem2"), QStringLiteral("Loja 7")})
        .applyTo(window);
    // The port reaches the field as typed, lower case included.
    QCOMPARE(window.VPorta.text(), QStringLiteral("3bc"));
    QCOMPARE(window.VTimeout.text(), QStringLiteral("500")); // not named: as the window opens
    QCOMPARE(window.VMsg1.text(), QStringLiteral("Passe o Produto"));
    QCOMPARE(window.VMsg2.text(), QStringLiteral("Loja 7"));
    // Applying the options does not start the service, so the button still offers to.
    QCOMPARE(window.BtIniciar.text(), QStringLiteral("Inicia"));

    // The wish to start is asked for separately through iniciar(), and is false when the option is
    // absent.
    const CommandLine starting = CommandLine::parse({QStringLiteral("lumicador"), QStringLiteral("--iniciar")});
    QVERIFY(starting.iniciar());
    QVERIFY(!CommandLine::parse({QStringLiteral("lumicador")}).iniciar());
}

void TestCommandLine::settingsFiles_data()
{
    QTest::addColumn<QByteArray>("contents");
    // Part of the expected error. When it is set, the test stops after checking the refusal, so
    // the mensagem1 and iniciar columns of such a row are fillers.
    QTest::addColumn<QString>("problem"); // empty: read
    QTest::addColumn<QString>("mensagem1");
    QTest::addColumn<bool>("iniciar");
    // The timeout line ends in \r\n and the others in \n, so both line ends are covered in one
    // file, along with a comment, an empty line and blanks around the equals sign.
    QTest::newRow("every setting, comments and blanks")
        << QByteArray("# Loja 7\n\nporta = 3bc\ntimeout=250\r\nmensagem1 = Bem-vindo à loja\nmensagem2 = Loja 7\n"
                      "catalogo = /var/lib/lumicador/produtos.db\niniciar = sim\n")
        << "" << "Bem-vindo à loja" << true;
    // Blanks around an unquoted value are dropped, as the first row shows; inside quotes they are
    // part of the message.
    QTest::newRow("quotes keep the blanks") << QByteArray("mensagem1 = \"  Oi  \"\niniciar = não\n") << ""
                                            << "  Oi  " << false;
    // The three bytes before the name are the UTF-8 mark some editors put first; they must not
    // become part of the setting's name.
    QTest::newRow("a byte-order mark") << QByteArray("\xEF\xBB\xBFmensagem1 = Oi\n") << "" << "Oi" << false;
    // With nothing set, the message is the one the window opens with.
    QTest::newRow("an empty file") << QByteArray() << "" << "Passe o Produto" << false;
    QTest::newRow("an unknown name") << QByteArray("porta = 378\n\nprota = 3bc\n")
                                     << "lumicador.conf, linha 3: \"prota\" não é uma configuração" << "" << false;
    QTest::newRow("no equals sign") << QByteArray("# ok\nporta 378\n") << "lumicador.conf, linha 2: falta o \"=\""
                                    << "" << false;
    // The second setting is the one refused, and the message also points to the first; neither
    // silently wins.
    QTest::newRow("given twice") << QByteArray("porta = 378\nporta = 3bc\n")
                                 << "lumicador.conf, linha 2: porta já foi dada na linha 1" << "" << false;
    QTest::newRow("iniciar neither yes nor no") << QByteArray("iniciar = talvez\n")
                                                << "linha 1: iniciar é sim ou não, não \"talvez\"" << "" << false;
    QTest::newRow("voz neither yes nor no") << QByteArray("voz = talvez\n")
                                            << "linha 1: voz é sim ou não, não \"talvez\"" << "" << false;
    QTest::newRow("an unclosed quote") << QByteArray("mensagem1 = \"Oi\n") << "linha 1: falta a aspa" << ""
                                       << false;
    // These are the Latin-1 bytes of "ção". In UTF-8, E7 must be followed by continuation bytes
    // and E3 is not one, so the file is refused rather than shown garbled.
    QTest::newRow("not UTF-8") << QByteArray("mensagem1 = Promo\xE7\xE3o\n") << "não está em UTF-8" << "" << false;
    // A # starts a comment after a closed quote but is plain text in an unquoted value, as the
    // next row shows. Text other than a comment after the quote is an error.
    QTest::newRow("a comment after quotes") << QByteArray("mensagem1 = \"  Oi  \"   # the blanks stay\n") << ""
                                            << "  Oi  " << false;
    QTest::newRow("a # without quotes is text") << QByteArray("mensagem1 = Loja #7\n") << "" << "Loja #7" << false;
    QTest::newRow("more than a comment after quotes")
        << QByteArray("mensagem1 = \"Oi\" loja\n") << "linha 1: falta a aspa que fecha o valor de mensagem1, ou algo"
        << "" << false;
    // The escape character would begin a terminal control sequence; the message names it by its
    // code because it cannot be seen.
    QTest::newRow("a control character in a message")
        << QByteArray("mensagem1 = Oi\x1b[2J\n") << "linha 1: a mensagem tem um caractere de controle (U+001b)" << ""
        << false;
    QTest::newRow("a copy's largest age in words") << QByteArray("copia-idade-maxima = sete\n")
                                                   << "linha 1: copia-idade-maxima é em dias" << "" << false;
    // One byte over the limit, and all of it a comment, so nothing but the size can be the reason
    // for the refusal.
    QTest::newRow("larger than a settings file is") << QByteArray(SettingsFile::MaxBytes + 1, '#')
                                                    << "tem mais de 64 KB" << "" << false;
}

// The settings guide's example is read as it stands.
void TestCommandLine::theGuidesExampleIsRead()
{
    // SETTINGS_GUIDE is a path fixed when the test is built, so the document itself is read, not a
    // copy of its example.
    QFile guide(QStringLiteral(SETTINGS_GUIDE));
    QVERIFY(guide.open(QIODevice::ReadOnly));
    const QByteArray text = guide.readAll();
    // Searches for the fence from the heading on, so an ini block earlier in the guide is not
    // taken by mistake.
    const qsizetype start = text.indexOf("```ini\n", text.indexOf("### Settings in one file"));
    QVERIFY(start > 0);
    const qsizetype end = text.indexOf("```", start + 7);
    // The 7 is the length of the opening fence, "```ini" and its line end: the text begins after
    // it and stops before the closing fence.
    const SettingsFile file = SettingsFile::parse(QStringLiteral("settings.md"), text.mid(start + 7, end - start - 7));
    QVERIFY2(file.error.isEmpty(), qPrintable(file.error));
    // The blanks on both sides show that the example's quotes did their work.
    QCOMPARE(file.settings.mensagem2, std::optional<QString>(QStringLiteral("  Loja 7  ")));
    QCOMPARE(file.settings.iniciar, std::optional<bool>(true));
}

// Only a regular file its own user (or root) alone can change: another
// user's words would choose the catalogue, and the server that receives the
// store's password; a FIFO or a device would hold the start forever.
void TestCommandLine::settingsFilesOthersCouldWriteAreRefused_data()
{
    // Tells the test what to set up: one of three words, or the path of an existing device when it
    // begins with a slash.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    QTest::newRow("writable by others") << "others" << "pode ser alterado por outros usuários";
    QTest::newRow("in a folder others can write") << "folder" << "pode ser alterado por outros usuários";
    QTest::newRow("a FIFO") << "fifo" << "não é um arquivo comum";
    QTest::newRow("a device without end") << "/dev/zero" << "não é um arquivo comum";
}

void TestCommandLine::settingsFilesOthersCouldWriteAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("lumicador.conf"));
    // Mode 0600 gives other users no access, so the FIFO is refused for its kind and not for its
    // permissions.
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind.startsWith(u'/'))
        path = kind;
    else
        writeFile(path, "mensagem1 = Oi\n");
    if (kind == u"others")
        QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOther));
    // The file itself keeps its permissions. Write access to the folder is enough to replace it
    // with another file of the same name.
    if (kind == u"folder")
        QVERIFY(QFile::setPermissions(folder.path(), QFile::permissions(folder.path()) | QFile::WriteGroup));
    // The path goes in through --config with an empty list of places, so no other file can be the
    // cause of the error.
    const CommandLine line = CommandLine::load({QStringLiteral("lumicador"), QStringLiteral("--config"), path}, {});
    QVERIFY(!line.run);
    QVERIFY2(line.error.contains(problem), qPrintable(line.error));
}

void TestCommandLine::settingsFiles()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, problem);
    QFETCH(QString, mensagem1);
    QFETCH(bool, iniciar);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("lumicador.conf"));
    writeFile(path, contents);
    // The file is given as a usual place, without --config, and must be found and read there.
    const CommandLine line = CommandLine::load({QStringLiteral("lumicador")}, {path});
    if (!problem.isEmpty()) {
        QVERIFY2(line.error.contains(problem), qPrintable(line.error));
        QVERIFY(!line.run);
        QCOMPARE(line.exitCode, 2);
        // Tells an error in a file from one in the typed options, which exit with the same code 2.
        QVERIFY(line.errorInSettingsFile);
        // A refused line has nothing to apply, so no window is made.
        return;
    }
    QVERIFY2(line.run, qPrintable(line.error));
    // The result lists the files that were read, here exactly one.
    QCOMPARE(line.settingsFilesRead, QStringList{path});
    FrmLumicador window;
    line.applyTo(window);
    QCOMPARE(window.VMsg1.text(), mensagem1);
    QCOMPARE(line.iniciar(), iniciar);
}

// Set up for a store (a catalogue, or a settings file), the displays say when
// the service is stopped, and a start at login that fails is tried again;
// plain, nothing changes.
void TestCommandLine::aStoresSetupTellsTheTerminalsWhenStopped_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("settingsFile"); // none when empty
    // The text expected in the window's ForaDeServico; empty means the displays are left without
    // such a message.
    QTest::addColumn<QString>("foraDeServico");
    QTest::addColumn<bool>("tentaDeNovo");
    QTest::newRow("plain") << QStringList() << QByteArray() << "" << false;
    // The two effects are separate: starting at login turns on the retry by itself but does not
    // bring the message.
    QTest::newRow("plain, started at login") << QStringList{"--iniciar"} << QByteArray() << "" << true;
    QTest::newRow("a catalogue") << QStringList{"--catalogo", "/tmp/p.db"} << QByteArray() << "Fora de servico"
                                 << false;
    QTest::newRow("a settings file") << QStringList() << QByteArray("iniciar = sim\n") << "Fora de servico" << true;
    // A message given by the user takes the place of the standard one. Without a wish to start
    // there is no retry, even with a settings file.
    QTest::newRow("a message of its own") << QStringList{"--fora-de-servico", "Use o caixa 2"}
                                          << QByteArray("porta = 378\n") << "Use o caixa 2" << false;
    // Here an empty value is a choice: it switches off the message the settings file would
    // otherwise bring.
    QTest::newRow("none wanted") << QStringList() << QByteArray("fora-de-servico =\n") << "" << false;
    // A file that sets nothing does not count as a store's setup, so a sample with every line
    // commented out leaves the program as it was.
    QTest::newRow("a settings file all comments")
        << QStringList() << QByteArray("# porta = 378\n#iniciar = sim\n\n") << "" << false;
    // Running as a service brings no retry on its own; this file does not set iniciar.
    QTest::newRow("as a service") << QStringList{"--servico"} << QByteArray("porta = 378\n") << "Fora de servico"
                                  << false;
}

void TestCommandLine::aStoresSetupTellsTheTerminalsWhenStopped()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, settingsFile);
    QFETCH(QString, foraDeServico);
    QFETCH(bool, tentaDeNovo);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("lumicador.conf"));
    // Without contents no file is made, yet its path is still passed to load(); a usual place with
    // nothing there is not an error.
    if (!settingsFile.isEmpty())
        writeFile(path, settingsFile);
    const CommandLine line = CommandLine::load(QStringList{QStringLiteral("lumicador")} + options, {path});
    QVERIFY2(line.run, qPrintable(line.error));
    FrmLumicador window;
    line.applyTo(window);
    QCOMPARE(window.ForaDeServico, foraDeServico);
    QCOMPARE(window.novaTentativa.enabled, tentaDeNovo);
}

// In a settings file and on the command line alike: a port is hexadecimal
// however it is marked, a timeout is in milliseconds; anything else is refused
// with the value, never read as something else (0x378 once meant port 0).
void TestCommandLine::portAndTimeoutAsTechniciansWriteThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read"); // empty: refused
    QTest::addColumn<QString>("problem");
    QTest::newRow("378") << "porta" << "378" << "378" << "";
    QTest::newRow("0x378") << "porta" << "0x378" << "378" << "";
    // The mark is taken off and the digits keep their case: "0X3BC" is read as "3BC", not "3bc".
    QTest::newRow("0X3BC") << "porta" << "0X3BC" << "3BC" << "";
    QTest::newRow("378h") << "porta" << "378h" << "378" << "";
    QTest::newRow("278H") << "porta" << "278H" << "278" << "";
    // Port 0 is well-formed hexadecimal and has a message of its own, with or without the 0x.
    QTest::newRow("port 0") << "porta" << "0" << "" << "a porta 0 não existe";
    QTest::newRow("port 0x0") << "porta" << "0x0" << "" << "a porta 0 não existe";
    QTest::newRow("not hexadecimal") << "porta" << "LPT1" << "" << "não \"LPT1\"";
    QTest::newRow("not a digit") << "porta" << "37g" << "" << "em hexadecimal";
    // Hexadecimal 10000 is 65536, one more than four digits, or 16 bits, can hold.
    QTest::newRow("five digits") << "porta" << "10000" << "" << "em hexadecimal";
    // Either mark is accepted, but not both on one value.
    QTest::newRow("both marks") << "porta" << "0x378h" << "" << "em hexadecimal";
    QTest::newRow("timeout 500") << "timeout" << "500" << "500" << "";
    QTest::newRow("timeout 500ms") << "timeout" << "500ms" << "500" << "";
    // The unit may be in capitals and apart from the number.
    QTest::newRow("timeout 500 MS") << "timeout" << "500 MS" << "500" << "";
    // Seconds are refused rather than converted: "1s" must become neither 1 nor 1000 without a
    // word.
    QTest::newRow("timeout in seconds") << "timeout" << "0,5s" << "" << "em milissegundos";
    QTest::newRow("timeout 1s") << "timeout" << "1s" << "" << "não \"1s\"";
    QTest::newRow("timeout negative") << "timeout" << "-5" << "" << "em milissegundos";
}

void TestCommandLine::portAndTimeoutAsTechniciansWriteThem()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(QString, read);
    QFETCH(QString, problem);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("lumicador.conf"));
    writeFile(path, QStringLiteral("mensagem1 = Oi\n%1 = %2\n").arg(name, written).toUtf8());
    const CommandLine fromFile = CommandLine::load({QStringLiteral("lumicador")}, {path});
    // The same name and text as an option and its separate value, which is how "-5" comes to be
    // tested as a value too.
    const CommandLine fromOptions = CommandLine::parse({QStringLiteral("lumicador"), "--" + name, written});
    // Both results must meet the same expectations, so a rule added for the file but not for the
    // option fails here.
    for (const CommandLine &line : {fromFile, fromOptions}) {
        if (read.isEmpty()) {
            QVERIFY2(!line.run && line.exitCode == 2 && line.error.contains(problem), qPrintable(line.error));
            continue;
        }
        QVERIFY2(line.run, qPrintable(line.error));
        FrmLumicador window;
        line.applyTo(window);
        // A timeout is compared as the bare number the field holds: "500ms" gives "500".
        QCOMPARE((name == u"porta" ? window.VPorta : window.VTimeout).text(), read);
    }
    // Only an error from the file can name a line, so the options' error is left out of this
    // check.
    QVERIFY2(fromFile.error.isEmpty() || fromFile.error.contains(QStringLiteral("linha 2")), qPrintable(fromFile.error));
}

// The command line over the user's file over the system's; --config instead of both.
void TestCommandLine::settingsWinInOrder()
{
    QTemporaryDir folder;
    const QString system = folder.filePath(QStringLiteral("sistema.conf"));
    const QString user = folder.filePath(QStringLiteral("usuario.conf"));
    const QString named = folder.filePath(QStringLiteral("loja7.conf"));
    writeFile(system, "porta = 278\ntimeout = 100\nmensagem1 = Sistema\niniciar = sim\n");
    writeFile(user, "timeout = 200\nmensagem1 = Usuário\n");
    writeFile(named, "mensagem2 = Loja 7\n");
    // The order matters: later places override earlier ones. The last does not exist and is passed
    // over without an error.
    const QStringList places{system, user, folder.filePath(QStringLiteral("nenhum.conf"))};

    const CommandLine line = CommandLine::load({QStringLiteral("lumicador"), QStringLiteral("--mensagem1"),
                                                QStringLiteral("Linha")}, places);
    QVERIFY2(line.run, qPrintable(line.error));
    // The missing place is not listed among the files read.
    QCOMPARE(line.settingsFilesRead, (QStringList{system, user}));
    // Each value shows a different source winning. The port is set in the system's file alone, the
    // timeout goes from 100 to the user's 200, and the message, set in both files, comes from the
    // command line.
    QCOMPARE(line.settings.porta, QStringLiteral("278"));
    QCOMPARE(line.settings.timeout, QStringLiteral("200"));
    QCOMPARE(line.settings.mensagem1, QStringLiteral("Linha"));
    // The system's iniciar still holds, because the user's file does not mention it; files are
    // merged setting by setting, not replaced whole.
    QVERIFY(line.iniciar());

    const CommandLine configured =
        CommandLine::load({QStringLiteral("lumicador"), QStringLiteral("--config"), named}, places);
    // With --config the usual places are not read at all, so the port and iniciar they set are
    // absent below.
    QCOMPARE(configured.settingsFilesRead, QStringList{named});
    QCOMPARE(configured.settings.mensagem2, QStringLiteral("Loja 7"));
    QVERIFY(!configured.settings.porta);
    QVERIFY(!configured.iniciar());

    // The same missing file that was passed over as a usual place is an error when named, since
    // the user asked for it.
    const CommandLine missing = CommandLine::load(
        {QStringLiteral("lumicador"), QStringLiteral("--config"), folder.filePath(QStringLiteral("nenhum.conf"))}, places);
    QCOMPARE(missing.exitCode, 2);
    QVERIFY2(missing.error.contains(QStringLiteral("nenhum.conf não pode ser lido")), qPrintable(missing.error));
    // A file that is not there wants making, not another owner.
    QVERIFY2(!missing.error.contains(QStringLiteral("chmod")), qPrintable(missing.error));
}

void TestCommandLine::settingsThatNeedOthers_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Each row is made of values that are acceptable alone; what is tested is whether they go
    // together.
    QTest::addColumn<QString>("refused"); // the setting named in the refusal; empty: accepted
    // A catalogue on a server, as opposed to the file paths in other rows. No connection is needed
    // for the checks here.
    const QString server = QStringLiteral("postgresql://loja@matriz/lumicador");
    QTest::newRow("a copy beside a server") << QStringList{"--catalogo", server, "--copia-local",
                                                           "/var/lib/lumicador/copia.db"}
                                            << "";
    // A local copy is accepted only for a catalogue on a server; beside a file, or with no
    // catalogue, it is refused.
    QTest::newRow("a copy beside a file") << QStringList{"--catalogo", "/tmp/p.db", "--copia-local", "/tmp/copia.db"}
                                          << "copia-local";
    QTest::newRow("a copy without a catalogue") << QStringList{"--copia-local", "/tmp/copia.db"} << "copia-local";
    QTest::newRow("a store reporting to its server")
        << QStringList{"--catalogo", server, "--loja", "12", "--relatorio-rede", "sim"} << "";
    // Reporting needs two things, a server and a store's code. This row lacks the code and the one
    // below lacks the server.
    QTest::newRow("reporting without a store's code") << QStringList{"--catalogo", server, "--relatorio-rede", "sim"}
                                                      << "relatorio-rede";
    QTest::newRow("reporting beside a file")
        << QStringList{"--catalogo", "/tmp/p.db", "--loja", "12", "--relatorio-rede", "sim"} << "relatorio-rede";
    // The voice needs a catalogue but not a server, so a file will do.
    QTest::newRow("a voice beside a file") << QStringList{"--catalogo", "/tmp/p.db", "--voz"} << "";
    QTest::newRow("a voice without a catalogue") << QStringList{"--voz"} << "voz: os terminais falam";
}

void TestCommandLine::settingsThatNeedOthers()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, refused);
    const CommandLine line = CommandLine::load(QStringList{QStringLiteral("lumicador")} + arguments, {});
    // An empty refusal stands for exit code 0, any other for 2.
    QCOMPARE(line.exitCode, refused.isEmpty() ? 0 : 2);
    QVERIFY2(refused.isEmpty() || line.error.contains(refused), qPrintable(line.error));
}

void TestCommandLine::theProgramPrintsAndEnds_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Parts of the two streams, checked separately: help and version belong on standard output,
    // usage errors on standard error. An empty text checks nothing about its stream.
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "lumicador 1.0\n" << "";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "--catalogo <catálogo>" << "";
    QTest::newRow("unknown option") << QStringList{"--nada"} << 2 << "" << "Use --help";
    // Qt's own headings in Portuguese too, whatever the locale.
    QTest::newRow("--help in Portuguese") << QStringList{"--help"} << 0 << "Opções:" << "";
}

void TestCommandLine::theProgramPrintsAndEnds()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The C locale would give Qt's English headings, so the Portuguese row passes only if the
    // program supplies its own translation.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LUMICADOR), arguments);
    // This also fails if the program could not be started, or is still running after 20 seconds,
    // as it would be with its window open.
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), exitCode);
    QVERIFY(QString::fromUtf8(program.readAllStandardOutput()).contains(out));
    QVERIFY(QString::fromUtf8(program.readAllStandardError()).contains(err));
}

void TestCommandLine::simulatorRefusesAPortItCannotRead_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    // The simulator is stricter than the main program, which reads "0x378" as 378; here the bare
    // digits are needed.
    QTest::newRow("0x378") << QStringList{"--porta", "0x378"} << 2 << "Porta inválida: \"0x378\"";
    QTest::newRow("xyz") << QStringList{"--porta", "xyz"} << 2 << "Porta inválida";
    QTest::newRow("empty") << QStringList{"--porta", ""} << 2 << "Porta inválida";
    QTest::newRow("five digits") << QStringList{"--porta", "10000"} << 2 << "Porta inválida";
    // A row that ends with 0, to show that the simulator does start and answer and does not end
    // every run with 2.
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "lumicador-simulador 1.0";
}

void TestCommandLine::simulatorRefusesAPortItCannotRead()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QProcess simulator;
    simulator.start(QStringLiteral(SIMULADOR), arguments);
    QVERIFY(simulator.waitForFinished(20000));
    QCOMPARE(simulator.exitCode(), exitCode);
    // The streams are joined, because this test is about what is said and not where.
    const QString output = QString::fromUtf8(simulator.readAllStandardOutput() + simulator.readAllStandardError());
    QVERIFY2(output.contains(said), qPrintable(output));
}

// Over SSH or from a service there is no display: what only prints, and every
// usage error, must not need one.
void TestCommandLine::answersNeedNoDisplay_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    const QString lumicador = QStringLiteral(LUMICADOR);
    const QString simulador = QStringLiteral(SIMULADOR);
    QTest::newRow("lumicador --help") << lumicador << QStringList{"--help"} << 0 << "--catalogo";
    QTest::newRow("lumicador --version") << lumicador << QStringList{"--version"} << 0 << "lumicador 1.0";
    QTest::newRow("lumicador, a value missing") << lumicador << QStringList{"--porta"} << 2 << "Use --help";
    QTest::newRow("lumicador, an unknown option") << lumicador << QStringList{"--nada"} << 2 << "Use --help";
    QTest::newRow("simulador --help") << simulador << QStringList{"--help"} << 0 << "--porta";
    QTest::newRow("simulador --version") << simulador << QStringList{"--version"} << 0 << "lumicador-simulador 1.0";
    QTest::newRow("simulador, a bad port") << simulador << QStringList{"--porta", "xyz"} << 2 << "Porta inválida";
    QTest::newRow("lumicador, a bad settings file") << lumicador << QStringList{"--config", BAD_SETTINGS} << 2
                                                    << "bad-settings.conf, linha 2: \"prota\" não é uma configuração";
    // The catalogue tool is held to the same rule as the two window programs.
    QTest::newRow("lumicador-catalogo --help") << QStringLiteral(CATALOG_TOOL) << QStringList{"--help"} << 0
                                               << "importar";
}

void TestCommandLine::answersNeedNoDisplay()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: a test run often sets it to a platform that draws nowhere, and
    // with it a program that wrongly needs a display would still pass.
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(variable));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    QVERIFY(process.waitForFinished(20000));
    const QString output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    // Qt aborts the process when it finds no usable platform, and the exit code of a crashed
    // process means nothing, so a normal exit is checked first. The output goes into the failure
    // text to show the reason.
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == exitCode,
             qPrintable(QStringLiteral("exit %1: %2").arg(process.exitCode()).arg(output)));
    QVERIFY2(output.contains(said), qPrintable(output));
}

// Makes the application object that the windows in these tests need. The include after it brings
// in moc's code, which a Q_OBJECT class defined in a .cpp file requires.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
