#include "link/ulmexlpt.h"
#include "harness/standindriver.h"
#include "sim/scriptedserver.h"
#include "sim/simulador/simulatorserver.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <thread>

// Long enough for the driver's once-a-second reconnection to come due.
constexpr int LinkRetryMs = 1100;

// The stand-in driver, loaded through the program's binding, against a real
// simulator server running in its own thread.
class TestStandIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void configConnects();
    void keysComeBackInOrderOnePerPoll();
    void displayFramesClearAndCursorChangeTheDisplay();
    void framesThatDoNotFitHaveNoEffect_data();
    void framesThatDoNotFitHaveNoEffect();
    void longTextReachesTheDisplayWhole();
    void withoutSimulatorCallsAnswerNothing();
    void unansweredCallsRetryAtMostOnceASecond();
    void simulatorStartedAgainIsPickedUp();
    void secondSimulatorForTheSamePortIsRefused();
    void simulatorsStartedTogetherListenOnce();
    void onlyASocketIsTakenOverAtItsPath_data();
    void onlyASocketIsTakenOverAtItsPath();
    void linkAtTheSocketPathIsNeverFollowed();
    void clientLeavingAnswersUnreadIsDisconnected();

private:
    // The port served by init. Tests that need another server, or none, use other numbers so as
    // not to meet this one.
    static constexpr quint16 port = 0x3BC;
    qint16 pollKey(int terminal);
    int display(const QByteArray &frame);

    QTemporaryDir runtimeDir;
    UlmexLpt driver{{standInDriver()}};
    // The server is built on these terminals, so they are made before it and destroyed after it,
    // here and in cleanup.
    std::unique_ptr<SimulatedTerminals> terminals;
    std::unique_ptr<SimulatorServer> server;
    // Atomic because the listener writes it from whichever thread emits the signal, while the
    // tests read it from their own.
    std::atomic<int> clients = 0;
};

void TestStandIn::initTestCase()
{
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    QVERIFY2(driver.load(), qPrintable(driver.errorString()));
}

void TestStandIn::init()
{
    terminals = std::make_unique<SimulatedTerminals>();
    server = std::make_unique<SimulatorServer>(*terminals);
    clients = 0;
    // Connected before the server starts, so that no change in the count is missed. The direct
    // connection stores the count at once, without waiting for an event loop in the test's thread.
    QObject::connect(server->listener(), &PortListener::clientsChanged, server->listener(),
                     [this](int count) { clients = count; }, Qt::DirectConnection);
    QCOMPARE(server->start(port), QString());
    // Comes after start, so that the driver finds a listening server at its first attempt.
    driver.configLpt(static_cast<short>(port), 500);
}

void TestStandIn::cleanup()
{
    server.reset();
    terminals.reset();
}

// Asks for one key with the frame 0xFE, two digits of terminal, K: terminal 1 gives FE 30 31 4B.
// The result is 0 when no key is waiting or no simulator answers.
qint16 TestStandIn::pollKey(int terminal)
{
    QByteArray frame = "\xFE" + QByteArray::number(terminal).rightJustified(2, '0') + "K";
    return static_cast<qint16>(driver.acesso(frame.data()));
}

// Sends a copy, since acesso takes a writable buffer, and stops the whole run if the driver
// changed it.
int TestStandIn::display(const QByteArray &frame)
{
    QByteArray buffer = frame;
    const int result = driver.acesso(buffer.data());
    if (buffer != frame)
        qFatal("the driver wrote into the frame");
    return result;
}

// The connection opens with the configuration, which the simulator lists.
void TestStandIn::configConnects()
{
    QTRY_COMPARE(clients.load(), 1);
    const std::vector<TrafficEntry> traffic = terminals->takeUpdate().traffic;
    QCOMPARE(traffic.size(), 1u);
    QCOMPARE(traffic.front().command, QStringLiteral("ConfigLpt"));
    // The port is listed in hexadecimal and the timeout in decimal.
    QCOMPARE(traffic.front().payload, QStringLiteral("porta 3BC, timeout 500"));
}

void TestStandIn::keysComeBackInOrderOnePerPoll()
{
    for (const char key : QByteArray("7891\b\r"))
        QVERIFY(terminals->pressKey(0, static_cast<quint8>(key)));
    // A key above 127 must come back as 231. Were it widened as a signed char, it would arrive as
    // -25.
    QVERIFY(terminals->pressKey(1, 0xE7));
    for (const char key : QByteArray("7891\b\r"))
        QCOMPARE(pollKey(0), key);
    QCOMPARE(pollKey(0), 0);
    QCOMPARE(pollKey(1), 0xE7);
    QCOMPARE(pollKey(1), 0);
}

void TestStandIn::displayFramesClearAndCursorChangeTheDisplay()
{
    display("\xFE" "00DPasse o Produto");
    display("\xFE" "01Dxyz");
    // The text fills 15 of the 20 columns; the rest is blank and the cursor stands just after it.
    QCOMPARE(terminals->display(0).line(0), QStringLiteral("Passe o Produto     "));
    QCOMPARE(terminals->display(0).cursorColumn(), 15);

    driver.clear(0);
    QCOMPARE(terminals->display(0).line(0), QString(20, u' '));
    QCOMPARE(terminals->display(0).cursorColumn(), 0);
    display("\xFE" "00DCod:\xE7");
    // The arguments are terminal, line and column, so the next text starts the second line.
    driver.posCur(0, 1, 0);
    display("\xFE" "00DPreco Item");
    // The cursor stands at column 10 after "Preco Item". Two backspaces move it to 8 without
    // erasing, and X then replaces the e there and leaves it at 9.
    display("\xFE" "00D\x08\x08" "X");
    const TerminalDisplay shown = terminals->display(0);
    QCOMPARE(shown.line(0), QStringLiteral("Cod:ç               "));
    QCOMPARE(shown.line(1), QStringLiteral("Preco ItXm          "));
    QCOMPARE(shown.cursorLine(), 1);
    QCOMPARE(shown.cursorColumn(), 9);
    // Terminal 1 kept its text through the clear and the writes on terminal 0.
    QCOMPARE(terminals->display(1).line(0), QStringLiteral("xyz                 "));
}

void TestStandIn::framesThatDoNotFitHaveNoEffect_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("no marker") << QByteArray("X00Dabc");
    QTest::newRow("terminal not digits") << QByteArray("\xFE" "0aDabc");
    QTest::newRow("unknown letter") << QByteArray("\xFE" "00Qabc");
    QTest::newRow("too short") << QByteArray("\xFE" "00");
    QTest::newRow("empty") << QByteArray();
    // Well formed, but it names a terminal outside the simulator's range.
    QTest::newRow("terminal that does not exist") << QByteArray("\xFE" "05Dabc");
}

void TestStandIn::framesThatDoNotFitHaveNoEffect()
{
    QFETCH(QByteArray, frame);
    // A queued key is the bait: a bad frame taken for a poll would remove it, and the count at the
    // end would be 0.
    terminals->pressKey(0, '1');
    QCOMPARE(display(frame), 0);
    for (int t = 0; t < SimulatedTerminals::Count; ++t)
        QCOMPARE(terminals->display(t).line(0), QString(20, u' '));
    QCOMPARE(terminals->queuedKeys(0), 1);
}

void TestStandIn::longTextReachesTheDisplayWhole()
{
    // Longer than one message: the backspaces at its end still act.
    const QByteArray text = QByteArray(3000, 'a') + QByteArray(20, '\b') + "OK";
    // However many letters come first, twenty backspaces are enough to reach column 0, where OK
    // replaces two of them. If the tail of the text were lost on the way, the line would show only
    // the letters.
    display("\xFE" "01D" + text);
    QCOMPARE(terminals->display(1).line(0), QStringLiteral("OKaaaaaaaaaaaaaaaaaa"));
    QCOMPARE(terminals->display(1).cursorColumn(), 2);
}

void TestStandIn::withoutSimulatorCallsAnswerNothing()
{
    server.reset();
    driver.configLpt(0x3BD, 500); // a port nobody serves
    terminals->pressKey(0, '1');
    for (int i = 0; i < 100; ++i) {
        QCOMPARE(pollKey(0), 0);
        display("\xFE" "00Dtext");
        driver.clear(0);
        driver.posCur(0, 1, 0);
    }
    // The terminals still exist but nobody serves them, so the key must remain in the queue.
    QCOMPARE(terminals->queuedKeys(0), 1);
}

// A simulator that takes the connection but never answers: the first call waits
// its timeout, and for the next second no call connects again.
void TestStandIn::unansweredCallsRetryAtMostOnceASecond()
{
    server.reset();
    ScriptedServer silent(SimProtocol::socketPath(0x3BE));
    driver.configLpt(0x3BE, 50);
    QTRY_COMPARE(silent.connections.load(), 1);
    QElapsedTimer clock;
    clock.start();
    int calls = 0;
    // The loop stays well inside the one-second pause between attempts, so its polls must all get
    // by on the first connection.
    while (clock.elapsed() < 400) {
        QCOMPARE(pollKey(0), 0);
        ++calls;
    }
    // Several polls must have run, or the single connection checked next would prove nothing.
    QVERIFY(calls > 1);
    QCOMPARE(silent.connections.load(), 1);
    QTest::qWait(LinkRetryMs);
    pollKey(0);
    QTRY_COMPARE(silent.connections.load(), 2);
}

void TestStandIn::simulatorStartedAgainIsPickedUp()
{
    // The link must be up before the server goes, so that the driver really loses a connection.
    QTRY_COMPARE(clients.load(), 1);
    server.reset();
    QCOMPARE(pollKey(0), 0);

    server = std::make_unique<SimulatorServer>(*terminals);
    QCOMPARE(server->start(port), QString());
    terminals->pressKey(0, '4');
    // The failed poll above may have just begun the driver's pause, so a poll made at once could
    // still answer nothing.
    QTest::qWait(LinkRetryMs);
    QCOMPARE(pollKey(0), '4');
}

void TestStandIn::secondSimulatorForTheSamePortIsRefused()
{
    SimulatedTerminals others;
    SimulatorServer second(others);
    const QString error = second.start(port);
    QVERIFY(error.contains(QStringLiteral("Outro simulador")));

    // The first still serves.
    terminals->pressKey(1, '2');
    QCOMPARE(pollKey(1), '2');

    // A socket left behind by a simulator that died is taken over: bound, never
    // listened on, never removed.
    const QByteArray stalePath = QFile::encodeName(SimProtocol::socketPath(0x3BF));
    // Closing a bound Unix socket leaves its file behind, which is the state a killed simulator
    // leaves. Plain system calls are used to get it without a server that would clean up after
    // itself.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, stalePath.constData(), sizeof address.sun_path);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    QVERIFY(QFile::exists(QFile::decodeName(stalePath)));

    SimulatorServer third(others);
    QCOMPARE(third.start(0x3BF), QString());
    driver.configLpt(0x3BF, 500);
    others.pressKey(0, '6');
    QCOMPARE(pollKey(0), '6');
}

// Each round uses a port of its own, 0x500 to 0x513, so one round's socket cannot affect the next.
void TestStandIn::simulatorsStartedTogetherListenOnce()
{
    for (int round = 0; round < 20; ++round) {
        const quint16 contested = static_cast<quint16>(0x500 + round);
        SimulatedTerminals one, other;
        SimulatorServer first(one), second(other);
        QString firstError, secondError;
        std::thread racing([&] { secondError = second.start(contested); });
        firstError = first.start(contested);
        // The other thread writes secondError, so it may be read only after the join.
        racing.join();
        // Comparing the two with != asks for exactly one success: both listening fails the test,
        // and so does neither.
        QVERIFY2(firstError.isEmpty() != secondError.isEmpty(), qPrintable(firstError + u'|' + secondError));
    }
}

void TestStandIn::onlyASocketIsTakenOverAtItsPath_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("a file") << false;
    QTest::newRow("a folder") << true;
}

// Whatever else stands at the socket's path is somebody's: kept, and reported.
void TestStandIn::onlyASocketIsTakenOverAtItsPath()
{
    QFETCH(bool, folder);
    const QString path = SimProtocol::socketPath(0x3C1);
    if (folder) {
        QVERIFY(QDir().mkdir(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    SimulatedTerminals others;
    SimulatorServer refused(others);
    const QString error = refused.start(0x3C1);
    QVERIFY2(error.contains(QStringLiteral("não é um socket")), qPrintable(error));
    QCOMPARE(QFileInfo(path).isDir(), folder);
    QVERIFY(QFileInfo::exists(path));
    if (folder)
        QDir().rmdir(path);
    else
        QFile::remove(path);
}

// A link at the port's socket path, even to a live simulator of this user's,
// is not connected through.
void TestStandIn::linkAtTheSocketPathIsNeverFollowed()
{
    // The existing socket comes first and the new link second.
    QVERIFY(QFile::link(SimProtocol::socketPath(port), SimProtocol::socketPath(0x3C2)));
    driver.configLpt(0x3C2, 100);
    terminals->pressKey(0, '7');
    QCOMPARE(pollKey(0), 0);
    QCOMPARE(terminals->queuedKeys(0), 1);
    // Configuring the new port gave up the old connection and the link led to no other, so the
    // live server is left without clients.
    QTRY_COMPARE(clients.load(), 0);
    QFile::remove(SimProtocol::socketPath(0x3C2));
}

// A client that sends key polls without reading the answers is cut off before
// they pile up; the driver's connection goes on being served.
void TestStandIn::clientLeavingAnswersUnreadIsDisconnected()
{
    // With the driver's connection counted first, a final count of 1 means that it alone remains.
    QTRY_COMPARE(clients.load(), 1);
    const QByteArray path = QFile::encodeName(SimProtocol::socketPath(port));
    // Non-blocking, so that a full buffer gives EAGAIN and the loop can watch its deadline instead
    // of hanging in send.
    const int flood = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
    QCOMPARE(::connect(flood, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);

    QByteArray polls;
    for (int i = 0; i < 1024; ++i)
        polls += SimProtocol::encode({SimProtocol::Kind::KeyPoll, 0, {}});
    QElapsedTimer clock;
    clock.start();
    bool cutOff = false;
    qint64 sent = 0;
    while (!cutOff && clock.elapsed() < 20000) {
        // Without MSG_NOSIGNAL, writing to the closed connection would raise SIGPIPE and end the
        // test program.
        const ssize_t written = ::send(flood, polls.constData(), polls.size(), MSG_NOSIGNAL);
        if (written > 0)
            sent += written;
        else if (errno == EAGAIN)
            QThread::msleep(1);
        else
            cutOff = true; // EPIPE or ECONNRESET: the simulator closed it
    }
    ::close(flood);
    QVERIFY2(cutOff, qPrintable(QStringLiteral("%1 bytes of polls sent, still connected").arg(sent)));

    // The flood polled terminal 0 only, so a key on terminal 1 can be taken by nobody but the
    // driver.
    terminals->pressKey(1, '8');
    QCOMPARE(pollKey(1), '8');
    QTRY_COMPARE(clients.load(), 1);
}

QTEST_GUILESS_MAIN(TestStandIn)
#include "tst_standin.moc"
