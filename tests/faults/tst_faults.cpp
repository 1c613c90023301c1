#include "app/frmlumicador.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// The program under faults of its peer: the simulator killed outright while
// the service runs and another started in its place, then a burst of keys.
class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void simulatorKilledAndReplaced();

private:
    static QString readLine(QProcess &process);
    void countPasses();

    QTemporaryDir runtimeDir;
    std::unique_ptr<FrmLumicador> window;
    int passes = 0;
    QString previousEntry;
    QByteArray received;
};

void TestFaults::initTestCase()
{
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
}

// Waits with the event loop running, so the service goes on polling meanwhile.
QString TestFaults::readLine(QProcess &process)
{
    QElapsedTimer clock;
    clock.start();
    while (!process.canReadLine()) {
        if (clock.elapsed() > 60000)
            return QStringLiteral("(nothing)");
        QTest::qWait(5);
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

// After every polling pass: the new character in terminal 0's field, if any.
void TestFaults::countPasses()
{
    ++passes;
    const QString entry = window->Entrada[0];
    if (entry.size() == previousEntry.size() + 1 && entry.startsWith(previousEntry))
        received.append(entry.back().toLatin1());
    else if (entry != previousEntry && !entry.isEmpty())
        received.append('?'); // more than one key in a pass, or a changed entry
    previousEntry = window->Estado[0] == 0 ? QString() : entry;
}

void TestFaults::simulatorKilledAndReplaced()
{
    QProcess simulator;
    simulator.setProgram(QStringLiteral(SIMULADOR));
    simulator.setArguments({QStringLiteral("--porta"), QStringLiteral("378")});
    simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    simulator.start();
    QVERIFY(simulator.waitForStarted());
    const QString socket = runtimeDir.filePath(QStringLiteral("lumicador-lpt-378"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 10000);

    window = std::make_unique<FrmLumicador>(QStringList{QStringLiteral(STANDIN_DRIVER)});
    connect(&window->TParalela, &QTimer::timeout, this, &TestFaults::countPasses);
    window->BtIniciar_Click();
    QTest::qWait(1500);

    simulator.kill(); // SIGKILL: the socket file stays behind
    QVERIFY(simulator.waitForFinished());
    QVERIFY(QFile::exists(socket));
    passes = 0;
    QTest::qWait(2000);
    QVERIFY2(passes >= 50, qPrintable(QStringLiteral("%1 passes in 2 s").arg(passes)));
    QCOMPARE(window->BtIniciar.text(), QStringLiteral("Termina"));

    QProcess replacement;
    replacement.setProgram(QStringLiteral(FAULT_SIMULATOR));
    replacement.setArguments({QStringLiteral("378")});
    replacement.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    replacement.start();
    QCOMPARE(readLine(replacement), QStringLiteral("ready"));

    // Picked up: the next message load reaches the new simulator.
    auto idleMessageShown = [&replacement] {
        replacement.write("line 0 0\nline 0 1\n");
        const QString line1 = readLine(replacement);
        const QString line2 = readLine(replacement);
        return line1.startsWith(QStringLiteral("Passe o Produto")) || line2.startsWith(QStringLiteral("Quorlen"));
    };
    QTRY_VERIFY_WITH_TIMEOUT(idleMessageShown(), 8000);

    QByteArray keys;
    QRandomGenerator random(1000);
    for (int i = 0; i < 1000; ++i)
        keys.append(static_cast<char>('0' + random.bounded(10)));
    received.clear();
    previousEntry = window->Entrada[0];
    passes = 0;
    replacement.write("feed 0 " + keys + "\n");
    QCOMPARE(readLine(replacement), QStringLiteral("fed"));
    QTRY_VERIFY_WITH_TIMEOUT(received.size() >= keys.size(), 60000);
    QTest::qWait(200);
    QCOMPARE(received, keys);
    QVERIFY(passes >= keys.size());

    window->BtSair_Click();
    replacement.closeWriteChannel();
    QVERIFY(replacement.waitForFinished(5000));
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
