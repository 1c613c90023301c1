#include "catalogo/catalogfile.h"
#include "harness/startedwindow.h"
#include "harness/testsound.h"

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

private:
    void start(const QString &program = QStringLiteral("/usr/bin/espeak-ng"));
    QStringList pass();
    void finishCode(const QByteArray &code);
    bool shown();

    QTemporaryDir folder;
    QString catalog;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<FrmLumicador> window;
};

void TestSpokenAnswers::initTestCase()
{
    qputenv("XDG_RUNTIME_DIR", folder.path().toLocal8Bit());
    QVERIFY(useDevicesIn(folder.path()));
    catalog = folder.filePath(QStringLiteral("produtos.db"));
    QCOMPARE(writeCatalogFile(catalog, {{"7891234567890", "FEIJAO CARIOCA 1KG", 899}}), QString());
}

void TestSpokenAnswers::init()
{
    clear(folder.path());
}

void TestSpokenAnswers::cleanup()
{
    window.reset();
    recorder.reset();
}

void TestSpokenAnswers::start(const QString &program)
{
    recorder = std::make_unique<Recorder>(Recorder::besideTests());
    window = std::make_unique<FrmLumicador>(QStringList{Recorder::besideTests()});
    window->usaCatalogo(catalog);
    VoiceSettings voice;
    voice.program = program;
    window->usaVoz(voice);
    startStill(*window);
    recorder->reset();
    pass(); // opens both fields
}

QStringList TestSpokenAnswers::pass()
{
    window->TParalela_Timer();
    window->TParalela.stop();
    return recorder->take();
}

void TestSpokenAnswers::finishCode(const QByteArray &code)
{
    for (const char key : code + '\r') {
        recorder->queueKey(static_cast<unsigned char>(key));
        pass();
    }
}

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
    QSignalSpy heard(voices, &TerminalVoices::heard);
    finishCode(code);
    QVERIFY(shown());
    QCOMPARE(window->Linha2[0], line2);
    QVERIFY(heard.wait(3000));
    QCOMPARE(heard.first().at(0).toInt(), 0);
    const Heard played = heardWhenDone(folder.filePath(QStringLiteral("shared.raw")));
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
    QVERIFY2(twice > once * 3 / 2, qPrintable(QStringLiteral("%1 then %2").arg(once).arg(twice)));
    QCOMPARE(window->Linha2[0], QStringLiteral("R$ 8,99")); // the display stays
}

// Without its engine the voice is silent, says why in the status line and the
// log; the terminals show their answers all the same.
void TestSpokenAnswers::aSilentVoiceIsToldAndTheTerminalsAreServed()
{
    start(folder.filePath(QStringLiteral("nao-ha-espeak-ng")));
    QSignalSpy told(window.get(), &FrmLumicador::vozMudou);
    QTRY_VERIFY_WITH_TIMEOUT(told.count() >= 2, 5000);
    QVERIFY2(window->LblCatalogo.toolTip().contains(QStringLiteral("Terminal 0 sem voz (no canal esquerdo de default)"))
                 && window->LblCatalogo.toolTip().contains(QStringLiteral("Terminal 1 sem voz (no canal direito")),
             qPrintable(window->LblCatalogo.toolTip()));
    QCOMPARE(window->LblCatalogo.palette().color(QPalette::WindowText), QColor(0xB0, 0x00, 0x00));
    finishCode("7891234567890");
    QVERIFY(shown());
    QCOMPARE(window->Linha2[0], QStringLiteral("R$ 8,99"));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("shared.raw"))));
}

QTEST_MAIN(TestSpokenAnswers)
#include "tst_spokenanswers.moc"
