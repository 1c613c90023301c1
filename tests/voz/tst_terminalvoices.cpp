/*
 * Lets TerminalVoices speak through the real engine and measures the sound that comes out. The
 * ALSA devices write what they are given to raw files in the class's temporary folder, and
 * heardWhenDone turns such a file into counts of frames for the left channel, the right one and
 * both at once. The heard signal tells that an answer has begun to sound, while problem() and
 * problemChanged tell why a terminal is silent. The signals need a running event loop, so the
 * tests wait on spies made before say(). The folder is shared by the tests and cleared before
 * each.
 */
#include "voz/terminalvoices.h"

#include "harness/testsound.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>


// The terminals' voices through eSpeak NG and real ALSA devices of the test's
// own (harness/testsound.h).
using namespace TestSound;

// QTest calls initTestCase once before the first test and init before each test and each row of a
// table. The folder is a member, so it outlasts all the tests that read from it.
class TestTerminalVoices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void eachTerminalIsHeardOnItsOwnChannel_data();
    void eachTerminalIsHeardOnItsOwnChannel();
    void bothTerminalsSpeakAtOnce();
    void aTerminalOnAnOutputOfItsOwn();
    void aNewAnswerCutsTheLastOne();
    void theLastAnswerIsHeardAgain();
    void silentTerminalsAreToldWhy_data();
    void silentTerminalsAreToldWhy();
    void anOutputThatStopsIsToldAndTheOtherSpeaks();
    void anEngineThatHangsIsReplaced();

private:
    QString path(const QString &name) const { return folder.filePath(name); }
    // An output without a name puts its terminal on the shared output, on the left channel for 0
    // and the right for 1; a name gives the terminal that output to itself.
    VoiceSettings settings(std::array<QString, 2> outputs = {}) const;

    QTemporaryDir folder;
};

// When this fails QTest runs none of the tests, so they can rely on the folder, the engine and the
// devices.
void TestTerminalVoices::initTestCase()
{
    QVERIFY(folder.isValid());
    // A missing engine fails the run instead of skipping it, so a pass means that speech was
    // really heard.
    if (!QFileInfo(QStringLiteral("/usr/bin/espeak-ng")).isExecutable())
        QFAIL("espeak-ng is not installed (scripts/test installs it)");
    QVERIFY(useDevicesIn(folder.path()));
}

// Tests count frames in files of the same names, and one requires that shared.raw does not exist,
// so sound left by an earlier test would upset them.
void TestTerminalVoices::init()
{
    clear(folder.path());
}

VoiceSettings TestTerminalVoices::settings(std::array<QString, 2> outputs) const
{
    VoiceSettings voice;
    voice.program = QStringLiteral("/usr/bin/espeak-ng");
    voice.outputs = std::move(outputs);
    return voice;
}

// atLeast and atMost are seconds for the whole answer, wide apart so that a small change of pace
// in the speech does not fail a row.
void TestTerminalVoices::eachTerminalIsHeardOnItsOwnChannel_data()
{
    QTest::addColumn<int>("terminal");
    QTest::addColumn<QString>("words");
    QTest::addColumn<double>("atLeast");
    QTest::addColumn<double>("atMost");
    QTest::newRow("terminal 0, left") << 0 << "nove reais e noventa centavos" << 1.0 << 3.5;
    QTest::newRow("terminal 1, right") << 1 << "um real" << 0.3 << 1.5;
    QTest::newRow("a longer answer, longer")
        << 0 << "mil duzentos e trinta e quatro reais e cinquenta e seis centavos, em oferta até trinta e um de dezembro"
        << 4.0 << 9.0;
}

void TestTerminalVoices::eachTerminalIsHeardOnItsOwnChannel()
{
    QFETCH(int, terminal);
    QFETCH(QString, words);
    QFETCH(double, atLeast);
    QFETCH(double, atMost);
    TerminalVoices voices(settings());
    // The spy records just what is emitted after it is made, so it comes before say().
    QSignalSpy heard(&voices, &TerminalVoices::heard);
    voices.say(terminal, words);
    QVERIFY(heard.wait(3000));
    QCOMPARE(heard.first().at(0).toInt(), terminal);
    const Heard played = heardWhenDone(path(QStringLiteral("shared.raw")));
    const qsizetype own = terminal == 0 ? played.left : played.right;
    const qsizetype other = terminal == 0 ? played.right : played.left;
    // The neighbour's channel must hold no sound at all; a single frame that leaks across fails.
    QCOMPARE(other, 0);
    // Half of atLeast is enough for the channel's sound, since the length in frames also covers
    // the pauses. The first row asks for 0.5 s of sound within 1.0 to 3.5 s.
    QVERIFY2(played.seconds(own) >= atLeast * 0.5 && played.seconds(played.frames) >= atLeast
                 && played.seconds(played.frames) <= atMost,
             qPrintable(QStringLiteral("%1 s of sound in %2 s").arg(played.seconds(own)).arg(played.seconds(played.frames))));
    QVERIFY(voices.problem(terminal).isEmpty());
}

// On one stereo output that plays in real time, as a sound card does.
void TestTerminalVoices::bothTerminalsSpeakAtOnce()
{
    VoiceSettings voice = settings();
    // Both outputs are left without a name, so the two terminals meet on this one device, a
    // channel each.
    voice.sharedOutput = QStringLiteral("paced");
    TerminalVoices voices(voice);
    QCOMPARE(voices.settings().whereHeard(1), QStringLiteral("no canal direito de paced"));
    voices.say(0, QStringLiteral("nove reais e noventa centavos"));
    voices.say(1, QStringLiteral("doze reais e noventa centavos"));
    const Heard played = heardWhenDone(path(QStringLiteral("paced.raw")));
    QVERIFY2(played.left > Rate / 2 && played.right > Rate / 2, qPrintable(QString::number(played.frames)));
    // Two answers one after the other would pass the check above and leave this count near zero; a
    // quarter of a second of overlap is asked for.
    QVERIFY2(played.both > Rate / 4, qPrintable(QString::number(played.both))); // the two at the same time
}

void TestTerminalVoices::aTerminalOnAnOutputOfItsOwn()
{
    TerminalVoices voices(settings({QStringLiteral("own0"), QStringLiteral("own1")}));
    voices.say(0, QStringLiteral("nove reais e noventa centavos"));
    const Heard own = heardWhenDone(path(QStringLiteral("own0.raw")));
    QVERIFY(own.left > Rate / 2);
    QCOMPARE(own.right, own.left); // both of its channels
    // Terminal 1 has said nothing and terminal 0 has its own output, so neither of these files may
    // have been made.
    QVERIFY(!QFile::exists(path(QStringLiteral("own1.raw"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("shared.raw"))));
    QCOMPARE(voices.settings().whereHeard(1), QStringLiteral("em own1"));
    QCOMPARE(settings().whereHeard(0), QStringLiteral("no canal esquerdo de default"));
}

// On an output that plays in real time: the second answer comes before the
// first is over, and what was left of the first is not heard.
void TestTerminalVoices::aNewAnswerCutsTheLastOne()
{
    const QString longAnswer = QStringLiteral("mil duzentos e trinta e quatro reais e cinquenta e seis centavos, em "
                                              "oferta até trinta e um de dezembro, preço normal mil e trezentos reais");
    // A first run, uncut, gives the length to compare with; a fixed number would depend on the
    // engine's pace.
    TerminalVoices alone(settings({QStringLiteral("paced"), QStringLiteral("own1")}));
    alone.say(0, longAnswer);
    const Heard whole = heardWhenDone(path(QStringLiteral("paced.raw")));
    // The second run has to be measured from an empty start, or the uncut answer would be counted
    // in it.
    QFile::remove(path(QStringLiteral("paced.raw")));

    TerminalVoices voices(settings({QStringLiteral("paced"), QStringLiteral("own1")}));
    QSignalSpy heard(&voices, &TerminalVoices::heard);
    voices.say(0, longAnswer);
    QVERIFY(heard.wait(3000));
    // Lets about a second of the long answer play, so that there is something under way to cut.
    QTest::qWait(1000);
    voices.say(0, QStringLiteral("um real"));
    const Heard cut = heardWhenDone(path(QStringLiteral("paced.raw")));
    // What is heard is the start of the long answer plus "um real". If the whole has 8 s of sound,
    // this must stay under 6.5 s.
    QVERIFY2(cut.seconds(cut.left) < whole.seconds(whole.left) - 1.5,
             qPrintable(QStringLiteral("%1 s heard, %2 s uncut").arg(cut.seconds(cut.left)).arg(whole.seconds(whole.left))));
    // One signal for each answer, the one cut short included.
    QCOMPARE(heard.count(), 2);
}

void TestTerminalVoices::theLastAnswerIsHeardAgain()
{
    TerminalVoices voices(settings());
    QSignalSpy heard(&voices, &TerminalVoices::heard);
    QVERIFY(!voices.repeat(0)); // nothing said yet
    voices.say(0, QStringLiteral("um real"));
    QVERIFY(heard.wait(3000));
    QVERIFY(!voices.repeat(0)); // a scanner's Enter right after its code
    // Waits for the answer to end, so the next repeat() comes well after it and is accepted.
    const qsizetype once = heardWhenDone(path(QStringLiteral("shared.raw"))).left;
    QVERIFY(voices.repeat(0));
    QVERIFY(heard.wait(3000));
    const qsizetype twice = heardWhenDone(path(QStringLiteral("shared.raw"))).left;
    // The file now holds both sayings, so the count should be about double. With 20000 frames
    // once, more than 30000 are needed, which leaves room for small differences.
    QVERIFY2(twice > once * 3 / 2, qPrintable(QStringLiteral("%1 then %2").arg(once).arg(twice)));
    // The last answer is kept by terminal: what terminal 0 said is not there for terminal 1 to
    // repeat.
    QVERIFY(!voices.repeat(1));
}

// Each row breaks another step: starting the program, finding its voice, opening the output. A
// dataPath names a folder that is made with nothing in it; without one the environment is left
// alone.
void TestTerminalVoices::silentTerminalsAreToldWhy_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QByteArray>("dataPath");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no engine") << "/nao/existe/espeak-ng" << "" << QByteArray() << "não pôde ser iniciado";
    QTest::newRow("no voice data") << "/usr/bin/espeak-ng" << "" << QByteArray("empty") << "não tem a voz pt-br";
    QTest::newRow("no such output") << "/usr/bin/espeak-ng" << "nosuch" << QByteArray() << "a saída de som nosuch não abriu";
}

void TestTerminalVoices::silentTerminalsAreToldWhy()
{
    QFETCH(QString, program);
    QFETCH(QString, output);
    QFETCH(QByteArray, dataPath);
    QFETCH(QString, reason);
    if (!dataPath.isEmpty()) {
        QVERIFY(QDir(folder.path()).mkpath(QString::fromLatin1(dataPath)));
        // Set before TerminalVoices is made, since a child process takes its environment as it
        // stands when started.
        qputenv("ESPEAK_DATA_PATH", QFile::encodeName(path(QString::fromLatin1(dataPath))));
    }
    // A failed QVERIFY returns at once, so the guard undoes the variable on every way out;
    // otherwise later tests would speak without voices.
    const auto restore = qScopeGuard([] { qunsetenv("ESPEAK_DATA_PATH"); });
    VoiceSettings voice = settings({output, QString()});
    voice.program = program;
    TerminalVoices voices(voice);
    QSignalSpy told(&voices, &TerminalVoices::problemChanged);
    voices.say(0, QStringLiteral("um real"));
    // Polls the state instead of waiting for a signal, so it holds whether the problem is set
    // inside say() or later.
    QTRY_VERIFY_WITH_TIMEOUT(!voices.problem(0).isEmpty(), 5000);
    QVERIFY2(voices.problem(0).contains(reason), qPrintable(voices.problem(0)));
    // Looks through all the signals, since the one with the reason need not be the first.
    QVERIFY(std::any_of(told.cbegin(), told.cend(), [](const QList<QVariant> &signal) {
        return signal.at(0).toInt() == 0 && !signal.at(1).toString().isEmpty();
    }));
}

// A USB adapter pulled out while its terminal speaks: said, and the other
// terminal, on its own output, goes on speaking.
void TestTerminalVoices::anOutputThatStopsIsToldAndTheOtherSpeaks()
{
    TerminalVoices voices(settings({QStringLiteral("paced"), QStringLiteral("own1")}));
    QSignalSpy heard(&voices, &TerminalVoices::heard);
    QSignalSpy told(&voices, &TerminalVoices::problemChanged);
    voices.say(0, QStringLiteral("mil duzentos e trinta e quatro reais e cinquenta e seis centavos, em oferta"));
    QVERIFY(heard.wait(3000));
    // The pattern is the script's full path in this run's own folder, so other runs are left
    // alone. pkill returns 0 when at least one process matched, which proves that there was
    // something to stop.
    QVERIFY(QProcess::execute(QStringLiteral("pkill"), {QStringLiteral("-f"), path(QStringLiteral("pacer.sh"))}) == 0);
    QVERIFY(told.wait(5000));
    QVERIFY2(voices.problem(0).contains(QStringLiteral("parou")), qPrintable(voices.problem(0)));
    voices.say(1, QStringLiteral("um real"));
    QVERIFY(heardWhenDone(path(QStringLiteral("own1.raw"))).left > Rate / 4);
    QVERIFY(voices.problem(1).isEmpty());
}

void TestTerminalVoices::anEngineThatHangsIsReplaced()
{
    // This engine starts and reads its input but gives nothing back, unlike one that cannot be
    // started, so it is the time limit that has to notice.
    QFile silent(path(QStringLiteral("silent-engine")));
    QVERIFY(silent.open(QIODevice::WriteOnly));
    silent.write("#!/bin/sh\nexec cat >/dev/null\n");
    // Closed before it is run: Linux refuses to execute a file still open for writing.
    silent.close();
    silent.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    VoiceSettings voice = settings();
    voice.program = silent.fileName();
    TerminalVoices voices(voice);
    QSignalSpy told(&voices, &TerminalVoices::problemChanged);
    voices.say(1, QStringLiteral("um real"));
    // AnswerMs is the engine's own limit for an answer; the 2 s more are for the signal to arrive.
    QVERIFY(told.wait(SpeechEngine::AnswerMs + 2000));
    QCOMPARE(told.first().at(0).toInt(), 1);
    QVERIFY2(told.first().at(1).toString().contains(QStringLiteral("não respondeu")),
             qPrintable(told.first().at(1).toString()));
}

// The class is declared in a .cpp, so the code moc makes for it has to be included here, after the
// class.
QTEST_MAIN(TestTerminalVoices)
#include "tst_terminalvoices.moc"
