#include "catalogo/catalogfile.h"
#include "harness/startedwindow.h"
#include "harness/standindriver.h"
#include "harness/testsound.h"
#include "sim/simulador/simulatorserver.h"
#include "sim/simulador/simulatorwindow.h"
#include "sim/simulador/terminalpanel.h"
#include "sim/simulador/lcdwidget.h"

#include <QLineEdit>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The window with a catalogue and its voice: what a terminal shows is also
// heard, on that terminal's channel, in words.
using namespace TestSound;

class TestSpokenAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void anAnswerIsHeardOnItsTerminalsChannel_data();
    void anAnswerIsHeardOnItsTerminalsChannel();
    void enterOnAnEmptyFieldSaysTheAnswerAgain();
    void aSilentVoiceIsToldAndTheTerminalsAreServed();
    void eachTerminalOfTheSimulatorIsHeardOnItsChannel();

private:
    void start(const QString &program = QStringLiteral("/usr/bin/espeak-ng"));
    QStringList pass();
    void finishCode(const QByteArray &code);
    bool shown();

    QTemporaryDir folder;
    QString catalog;
    // Declared before the window, so that it outlives it; cleanup destroys them in the same order.
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<FrmLumicador> window;
};

void TestSpokenAnswers::initTestCase()
{
    qputenv("XDG_RUNTIME_DIR", folder.path().toLocal8Bit());
    QVERIFY(useDevicesIn(folder.path()));
    catalog = folder.filePath(QStringLiteral("produtos.db"));
    // The price is in cents: 899 is shown as R$ 8,99.
    QCOMPARE(writeCatalogFile(catalog, {{"7891234567890", "FEIJAO CARIOCA 1KG", 899}}), QString());
}

void TestSpokenAnswers::init()
{
    // Sound from an earlier test must not remain: the durations are measured over the whole of
    // shared.raw, and the silent voice test requires that the file not exist.
    clear(folder.path());
}

void TestSpokenAnswers::cleanup()
{
    window.reset();
    recorder.reset();
}

// Brings up a window with catalogue and voice, ready for its first key. The program can be
// replaced by one that does not exist, to get a voice that fails.
void TestSpokenAnswers::start(const QString &program)
{
    recorder = std::make_unique<Recorder>(Recorder::besideTests());
    window = std::make_unique<FrmLumicador>(QStringList{Recorder::besideTests()});
    window->usaCatalogo(catalog);
    VoiceSettings voice;
    voice.program = program;
    window->usaVoz(voice);
    startStill(*window);
    // Drops what was recorded while starting, so later passes report only their own calls.
    recorder->reset();
    pass(); // opens both fields
}

// Runs one turn of the polling timer directly and returns the driver calls recorded. The timer is
// stopped afterwards because the tests also run the event loop, where it could otherwise fire
// turns of its own and take their calls.
QStringList TestSpokenAnswers::pass()
{
    window->TParalela_Timer();
    window->TParalela.stop();
    return recorder->take();
}

// Types the code and then Enter, one key per pass: 13 digits take 14 passes. An empty code sends
// Enter alone.
void TestSpokenAnswers::finishCode(const QByteArray &code)
{
    for (const char key : code + '\r') {
        recorder->queueKey(static_cast<unsigned char>(key));
        pass();
    }
}

// Repeats passes until one clears terminal 0's display, the sign that an answer is being written.
// The short wait between them lets the event loop deliver results; after five seconds without a
// clear it gives up and returns false.
bool TestSpokenAnswers::shown()
{
    for (QDeadlineTimer deadline(5000); !deadline.hasExpired();) {
        QTest::qWait(5);
        if (pass().contains(QStringLiteral("Dll_Clear(0)")))
            return true;
    }
    return false;
}

void TestSpokenAnswers::anAnswerIsHeardOnItsTerminalsChannel_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("line2");
    // Bounds, in seconds, for the length of the spoken answer, whose exact duration is up to the
    // speech engine.
    QTest::addColumn<double>("atLeast");
    QTest::addColumn<double>("atMost");
    // "feijao carioca um quilo, oito reais e noventa e nove centavos"
    QTest::newRow("found") << QByteArray("7891234567890") << "R$ 8,99" << 2.5 << 7.0;
    // "produto não cadastrado"
    QTest::newRow("not in the catalogue") << QByteArray("7891234567888") << "Nao cadastrado" << 0.8 << 3.0;
}

void TestSpokenAnswers::anAnswerIsHeardOnItsTerminalsChannel()
{
    QFETCH(QByteArray, code);
    QFETCH(QString, line2);
    QFETCH(double, atLeast);
    QFETCH(double, atMost);
    start();
    TerminalVoices *voices = window->catalogo->voices();
    QVERIFY(voices);
    // Set up before the code is typed, so that the signal cannot come too early to be recorded.
    QSignalSpy heard(voices, &TerminalVoices::heard);
    finishCode(code);
    QVERIFY(shown());
    QCOMPARE(window->Linha2[0], line2);
    QVERIFY(heard.wait(3000));
    // The signal's first argument is the terminal that was heard.
    QCOMPARE(heard.first().at(0).toInt(), 0);
    const Heard played = heardWhenDone(folder.filePath(QStringLiteral("shared.raw")));
    // Terminal 0 belongs to the left channel, so the right one must have stayed silent.
    QCOMPARE(played.right, 0);
    QVERIFY2(Heard::seconds(played.frames) >= atLeast && Heard::seconds(played.frames) <= atMost,
             qPrintable(QString::number(Heard::seconds(played.frames))));
}

void TestSpokenAnswers::enterOnAnEmptyFieldSaysTheAnswerAgain()
{
    start();
    QSignalSpy heard(window->catalogo->voices(), &TerminalVoices::heard);
    finishCode("7891234567890");
    QVERIFY(shown());
    QVERIFY(heard.wait(3000));
    const qsizetype once = heardWhenDone(folder.filePath(QStringLiteral("shared.raw"))).left;
    pass(); // a new field
    finishCode(""); // the customer's Enter
    QVERIFY(heard.wait(3000));
    const qsizetype twice = heardWhenDone(folder.filePath(QStringLiteral("shared.raw"))).left;
    // The file keeps growing, so saying the same answer again should about double the left
    // channel. Half as much again is enough to pass: 40000 at first asks for more than 60000.
    QVERIFY2(twice > once * 3 / 2, qPrintable(QStringLiteral("%1 then %2").arg(once).arg(twice)));
    QCOMPARE(window->Linha2[0], QStringLiteral("R$ 8,99")); // the display stays
}

// Without its engine the voice is silent, says why in the status line and the
// log; the terminals show their answers all the same.
void TestSpokenAnswers::aSilentVoiceIsToldAndTheTerminalsAreServed()
{
    start(folder.filePath(QStringLiteral("nao-ha-espeak-ng")));
    QSignalSpy told(window.get(), &FrmLumicador::vozMudou);
    // One notice is expected for each of the two terminals.
    QTRY_VERIFY_WITH_TIMEOUT(told.count() >= 2, 5000);
    QVERIFY2(window->LblCatalogo.toolTip().contains(QStringLiteral("Terminal 0 sem voz (no canal esquerdo de default)"))
                 && window->LblCatalogo.toolTip().contains(QStringLiteral("Terminal 1 sem voz (no canal direito")),
             qPrintable(window->LblCatalogo.toolTip()));
    QCOMPARE(window->LblCatalogo.palette().color(QPalette::WindowText), QColor(0xB0, 0x00, 0x00));
    finishCode("7891234567890");
    QVERIFY(shown());
    QCOMPARE(window->Linha2[0], QStringLiteral("R$ 8,99"));
    // No sound was played at all, so the file was never created.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("shared.raw"))));
}

// The whole system: the simulator's terminals, the stand-in driver, the
// catalogue and the voice. Terminal 0's answer is heard on the left only;
// terminal 1's, asked next, on the right only.
void TestSpokenAnswers::eachTerminalOfTheSimulatorIsHeardOnItsChannel()
{
    SimulatedTerminals terminals;
    SimulatorServer server(terminals);
    // The simulator must be listening before the window is started, as the driver connects to it
    // from there.
    QCOMPARE(server.start(0x378), QString());
    SimulatorWindow simulator(terminals, 0x378);
    simulator.show();
    FrmLumicador served({standInDriver()});
    served.usaCatalogo(catalog);
    VoiceSettings voice;
    voice.program = QStringLiteral("/usr/bin/espeak-ng");
    served.usaVoz(voice);
    served.show();
    QTest::mouseClick(&served.BtIniciar, Qt::LeftButton);
    QCOMPARE(served.BtIniciar.text(), QStringLiteral("Termina"));
    // Nothing is typed until terminal 1 shows its prompt, which proves that the window is being
    // served by the simulator.
    QTRY_COMPARE_WITH_TIMEOUT(terminals.display(1).line(0).trimmed(), QStringLiteral("Passe o Produto"), 5000);
    const QString sound = folder.filePath(QStringLiteral("shared.raw"));
    QSignalSpy heard(served.catalogo->voices(), &TerminalVoices::heard);

    // Fourteen digits, with a zero in front and no Enter behind: the answer must still be that of
    // the 13-digit code in the catalogue.
    QTest::keyClicks(simulator.panel(0)->lcd(), QStringLiteral("07891234567890"));
    QTRY_COMPARE_WITH_TIMEOUT(terminals.display(0).line(1).trimmed(), QStringLiteral("R$ 8,99"), 5000);
    const Heard first = heardWhenDone(sound);
    // Rate is the number of samples in a second, so this asks for over a second of sound on the
    // left and none on the right.
    QVERIFY2(first.left > Rate && first.right == 0, qPrintable(QStringLiteral("%1 %2").arg(first.left).arg(first.right)));

    QLineEdit *scanner = simulator.panel(1)->codeField();
    scanner->setFocus();
    QTest::keyClicks(scanner, QStringLiteral("7891234567890"));
    QTest::keyClick(scanner, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(terminals.display(1).line(1).trimmed(), QStringLiteral("R$ 8,99"), 5000);
    // The file now holds both answers, so the left channel is judged by what it gained since the
    // first reading.
    const Heard both = heardWhenDone(sound);
    QCOMPARE(heard.count(), 2);
    QCOMPARE(heard.at(0).at(0).toInt(), 0);
    QCOMPARE(heard.at(1).at(0).toInt(), 1);
    // What the left channel gains is at most the end of terminal 0's answer,
    // which ALSA's file plugin holds until more comes: less than a tenth of a second.
    QVERIFY2(both.right > Rate && both.left - first.left < Rate / 10,
             qPrintable(QStringLiteral("%1 then %2, %3").arg(first.left).arg(both.left).arg(both.right)));
    QTest::mouseClick(&served.BtSair, Qt::LeftButton);
}

// The tests show widgets, so they need the full application object and not the one without a GUI.
QTEST_MAIN(TestSpokenAnswers)
#include "tst_spokenanswers.moc"
