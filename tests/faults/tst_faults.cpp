#include "app/frmlumicador.h"
#include "harness/standindriver.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The program under faults of its peer: the simulator killed outright while
// the service runs and another started in its place, then a burst of keys.
class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void simulatorKilledAndReplaced();
    void answersLateForTheTimeoutLoseNoKey();
    void simulatorOutOfFileDescriptorsListensAgain();

private:
    static QString readLine(QProcess &process);
    static void startFaultSimulator(QProcess &process, const QStringList &arguments);
    void startService(const QString &port, const QString &timeout);
    void countPasses();
    void feedKeysInOrder(QProcess &simulator, int count);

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

void TestFaults::cleanup()
{
    window.reset();
}

void TestFaults::startFaultSimulator(QProcess &process, const QStringList &arguments)
{
    process.setProgram(QStringLiteral(FAULT_SIMULATOR));
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    QCOMPARE(readLine(process), QStringLiteral("ready"));
}

void TestFaults::startService(const QString &port, const QString &timeout)
{
    window = std::make_unique<FrmLumicador>(QStringList{standInDriver()});
    window->VPorta.setText(port);
    window->VTimeout.setText(timeout);
    connect(&window->TParalela, &QTimer::timeout, this, &TestFaults::countPasses);
    window->BtIniciar_Click();
    QCOMPARE(window->BtIniciar.text(), QStringLiteral("Termina"));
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

    startService(QStringLiteral("378"), QStringLiteral("500"));
    QTest::qWait(1500);

    simulator.kill(); // SIGKILL: the socket file stays behind
    QVERIFY(simulator.waitForFinished());
    QVERIFY(QFile::exists(socket));
    passes = 0;
    QTest::qWait(2000);
    QVERIFY2(passes >= 50, qPrintable(QStringLiteral("%1 passes in 2 s").arg(passes)));
    QCOMPARE(window->BtIniciar.text(), QStringLiteral("Termina"));

    QProcess replacement;
    startFaultSimulator(replacement, {QStringLiteral("378")});

    // Picked up: the next message load reaches the new simulator.
    auto idleMessageShown = [&replacement] {
        replacement.write("line 0 0\nline 0 1\n");
        const QString line1 = readLine(replacement);
        const QString line2 = readLine(replacement);
        return line1.startsWith(QStringLiteral("Passe o Produto")) || line2.startsWith(QStringLiteral("Quorlen"));
    };
    QTRY_VERIFY_WITH_TIMEOUT(idleMessageShown(), 8000);

    feedKeysInOrder(replacement, 1000);
    window->BtSair_Click();
    replacement.closeWriteChannel();
    QVERIFY(replacement.waitForFinished(5000));
}

// 1000 random digits pressed on terminal 0 arrive in its fields in order.
void TestFaults::feedKeysInOrder(QProcess &simulator, int count)
{
    QByteArray keys;
    QRandomGenerator random(1000);
    for (int i = 0; i < count; ++i)
        keys.append(static_cast<char>('0' + random.bounded(10)));
    received.clear();
    previousEntry = window->Entrada[0];
    passes = 0;
    simulator.write("feed 0 " + keys + "\n");
    QCOMPARE(readLine(simulator), QStringLiteral("fed"));
    QTRY_VERIFY_WITH_TIMEOUT(received.size() >= keys.size(), 60000);
    QTest::qWait(200);
    QCOMPARE(received, keys);
    QVERIFY(passes >= keys.size());
}

// Every answer comes after the driver's 1 ms timeout: each key it carries is
// still delivered, by a later poll, none lost and none doubled.
void TestFaults::answersLateForTheTimeoutLoseNoKey()
{
    QProcess slow;
    startFaultSimulator(slow, {QStringLiteral("379"), QStringLiteral("3")});
    startService(QStringLiteral("379"), QStringLiteral("1"));
    feedKeysInOrder(slow, 1000);

    window->BtSair_Click();
    slow.closeWriteChannel();
    QVERIFY(slow.waitForFinished(5000));
}

// With few file descriptors, a flood of connections makes accept() fail, and
// QLocalServer then closes its socket: the simulator listens again, says what
// happened, and serves the next program.
void TestFaults::simulatorOutOfFileDescriptorsListensAgain()
{
    rlimit own{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &own), 0);
    own.rlim_cur = std::min<rlim_t>(own.rlim_max, 4096);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &own), 0);

    QProcess starved;
    starved.setChildProcessModifier([] {
        const rlimit few{24, 24}; // fewer than the clients it would take at once
        ::setrlimit(RLIMIT_NOFILE, &few);
    });
    startFaultSimulator(starved, {QStringLiteral("37A")});
    const QByteArray path = QFile::encodeName(runtimeDir.filePath(QStringLiteral("lumicador-lpt-37a")));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);

    std::vector<int> connections;
    for (int i = 0; i < 1100; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
            connections.push_back(fd);
        else
            ::close(fd);
        if (i % 50 == 0)
            QTest::qWait(20);
    }
    const QString problem = readLine(starved);
    QVERIFY2(problem.startsWith(QStringLiteral("problem ")) && problem.contains(QStringLiteral("deixou de ser atendida")),
             qPrintable(problem));
    for (const int fd : connections)
        ::close(fd);

    // A program started now is served.
    startService(QStringLiteral("37A"), QStringLiteral("500"));
    QTRY_VERIFY_WITH_TIMEOUT(window->Comando.startsWith(QChar(254)), 5000);
    starved.write("feed 0 4\n");
    QCOMPARE(readLine(starved), QStringLiteral("fed"));
    QTRY_COMPARE_WITH_TIMEOUT(window->Entrada[0], QStringLiteral("4"), 5000);

    window->BtSair_Click();
    starved.closeWriteChannel();
    QVERIFY(starved.waitForFinished(5000));
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
