/*
 * Checks the message format spoken between driver and simulator, first on the codec alone and then
 * through live ends. Bytes are appended to a Reader in slices of any size, and each call to next
 * gives one whole message or nothing, with bad messages skipped and counted. The last two tests
 * put the same rules to work: a running SimulatorServer is fed garbage, and the loaded driver is
 * answered with malformed bytes by a ScriptedServer. The slots with a _data twin run once per row
 * of it.
 */
#include "link/ulmexlpt.h"
#include "harness/standindriver.h"
#include "sim/scriptedserver.h"
#include "sim/simulador/simulatorserver.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using SimProtocol::Kind;
using SimProtocol::Message;

// Lets a Message travel as a test data column, which QTest stores and fetches through the
// meta-type system.
Q_DECLARE_METATYPE(SimProtocol::Message)

class TestProtocol : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void malformedIsDroppedAndFramingKept_data();
    void malformedIsDroppedAndFramingKept();
    void truncatedWaitsForTheRest();
    void randomBytesNeverYieldInvalidMessages();
    void simulatorSurvivesGarbage();
    void driverSurvivesMalformedAnswers_data();
    void driverSurvivesMalformedAnswers();

private:
    QTemporaryDir runtimeDir;
};

// Writes a message by hand, so that invalid ones can be made. The size goes low byte first and
// counts the kind and the terminal as well as the payload, but nothing compares it with the
// payload given: raw(3, 2, 0, "x") is 03 00 02 00 78, and a larger size makes a truncated message.
static QByteArray raw(quint16 bodySize, quint8 kind, quint8 terminal, const QByteArray &payload)
{
    QByteArray bytes;
    bytes.append(static_cast<char>(bodySize & 0xFF));
    bytes.append(static_cast<char>(bodySize >> 8));
    bytes.append(static_cast<char>(kind));
    bytes.append(static_cast<char>(terminal));
    return bytes + payload;
}

void TestProtocol::initTestCase()
{
    // QTest runs this slot before the others, so the variable is in place before a test asks for a
    // socket path.
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
}

void TestProtocol::roundTrip_data()
{
    QTest::addColumn<Message>("message");
    QTest::newRow("display") << Message{Kind::Display, 1, "Preco Item"};
    QTest::newRow("empty display") << Message{Kind::Display, 0, {}};
    QTest::newRow("longest display") << Message{Kind::Display, 99, QByteArray(SimProtocol::MaxPayload, 'x')};
    QTest::newRow("key poll") << Message{Kind::KeyPoll, 0, {}};
    QTest::newRow("clear") << Message{Kind::Clear, 1, {}};
    // The length is given because the payload holds a zero byte, at which a plain literal would
    // end.
    QTest::newRow("cursor") << Message{Kind::PosCur, 1, QByteArray("\x01\x00", 2)};
    QTest::newRow("answer") << SimProtocol::answer(-2);
    QTest::newRow("configuration") << SimProtocol::configuration(0xFFFF, -1);
}

// Two copies appended at once must come out as two messages, and a message fed one byte at a time
// must come out only with its last byte.
void TestProtocol::roundTrip()
{
    QFETCH(Message, message);
    const QByteArray bytes = SimProtocol::encode(message);

    SimProtocol::Reader whole;
    whole.append(bytes + bytes);
    QVERIFY(whole.next() == message);
    QVERIFY(whole.next() == message);
    QVERIFY(!whole.next());

    SimProtocol::Reader byteByByte;
    // Stops one byte short of the end, so every proper prefix is tried and must give nothing.
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i) {
        byteByByte.append(bytes.mid(i, 1));
        QVERIFY(!byteByByte.next());
    }
    byteByByte.append(bytes.right(1));
    QVERIFY(byteByByte.next() == message);
    // Waiting for the rest of a message must not count as dropping one.
    QCOMPARE(byteByByte.droppedCount(), 0);
}

void TestProtocol::malformedIsDroppedAndFramingKept_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("unknown kind") << raw(2, 9, 0, {});
    QTest::newRow("terminal past two digits") << raw(2, 2, 100, {});
    QTest::newRow("key poll with payload") << raw(3, 2, 0, "x");
    QTest::newRow("cursor with one byte") << raw(3, 4, 0, "x");
    QTest::newRow("answer with three bytes") << raw(5, 0x80, 0, "xyz");
    QTest::newRow("configuration with two bytes") << raw(4, 5, 0, "xy");
    // A declared size of 1 leaves room for the kind only, so the reader has three bytes in all to
    // step over.
    QTest::newRow("body shorter than kind and terminal") << QByteArray("\x01\x00\x02", 3);
    QTest::newRow("empty body") << QByteArray("\x00\x00", 2);
    QTest::newRow("oversized display")
        << raw(2 + SimProtocol::MaxPayload + 1, 1, 0, QByteArray(SimProtocol::MaxPayload + 1, 'y'));
    // The size 0xFFFF is followed by all of its 65535 bytes, so the message is complete and has to
    // be dropped, not waited for.
    QTest::newRow("largest declared length") << QByteArray("\xFF\xFF", 2) + QByteArray(0xFFFF, '\x02');
}

// The valid message behind the bad one is found only if the reader skips exactly the declared
// length. A single call to next has to step over the first and return the second.
void TestProtocol::malformedIsDroppedAndFramingKept()
{
    QFETCH(QByteArray, bytes);
    const Message next{Kind::Clear, 1, {}};
    SimProtocol::Reader reader;
    reader.append(bytes + SimProtocol::encode(next));
    QVERIFY(reader.next() == next);
    QCOMPARE(reader.droppedCount(), 1);
    QVERIFY(!reader.next());
}

void TestProtocol::truncatedWaitsForTheRest()
{
    const QByteArray bytes = SimProtocol::encode({Kind::Display, 0, "abc"});
    SimProtocol::Reader reader;
    // Four bytes are the size, the kind and the terminal: the header is whole and only the payload
    // is missing. Asking twice shows that a failed call uses up nothing.
    reader.append(bytes.left(4));
    QVERIFY(!reader.next());
    QVERIFY(!reader.next());
    reader.append(bytes.mid(4));
    QCOMPARE(reader.next()->payload, QByteArray("abc"));
}

void TestProtocol::randomBytesNeverYieldInvalidMessages()
{
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator random(20261213);
    auto randomBytes = [&random](int size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = static_cast<char>(random.bounded(256));
        return bytes;
    };

    // A stream of pure noise.
    SimProtocol::Reader noise;
    // One reader serves all the rounds, so a length declared in one may be filled by the bytes of
    // later ones.
    for (int round = 0; round < 2000; ++round) {
        noise.append(randomBytes(random.bounded(1, 256)));
        while (const std::optional<Message> message = noise.next())
            QVERIFY(SimProtocol::isValid(*message));
    }

    // Valid messages with a few bytes changed, cut short or padded with noise.
    const QByteArray valid = SimProtocol::encode({Kind::Display, 1, "Cod:123"})
                             + SimProtocol::encode({Kind::PosCur, 0, QByteArray("\x01\x00", 2)})
                             + SimProtocol::encode({Kind::KeyPoll, 1, {}});
    int parsed = 0;
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes = valid;
        // Changes one to three bytes, since the upper bound is exclusive; the same byte may be hit
        // twice.
        for (int flips = random.bounded(1, 4); flips > 0; --flips)
            bytes[random.bounded(bytes.size())] = static_cast<char>(random.bounded(256));
        // The three messages make 21 bytes (11, 6 and 4), so between 1 and 21 are kept. Without
        // the + 1 the uncut stream would never be tried.
        bytes.truncate(random.bounded(1, bytes.size() + 1));
        bytes += randomBytes(random.bounded(8));
        SimProtocol::Reader reader;
        reader.append(bytes);
        while (const std::optional<Message> message = reader.next()) {
            QVERIFY(SimProtocol::isValid(*message));
            ++parsed;
        }
    }
    // A reader that returned nothing at all would pass the loop above, so some messages must have
    // come through.
    QVERIFY(parsed > 0);
}

// Garbage from a client does not bring the simulator down: it goes on serving.
void TestProtocol::simulatorSurvivesGarbage()
{
    SimulatedTerminals terminals;
    SimulatorServer server(terminals);
    // start returns the reason of a failure, and an empty string when the server listens.
    QCOMPARE(server.start(0x7A1), QString());

    QRandomGenerator random(7);
    for (int connection = 0; connection < 20; ++connection) {
        QLocalSocket client;
        client.connectToServer(SimProtocol::socketPath(0x7A1));
        QVERIFY(client.waitForConnected(1000));
        QByteArray garbage(random.bounded(1, 4096), Qt::Uninitialized);
        for (char &byte : garbage)
            byte = static_cast<char>(random.bounded(256));
        client.write(garbage);
        QVERIFY(client.waitForBytesWritten(1000));
        client.disconnectFromServer();
    }

    QLocalSocket client;
    client.connectToServer(SimProtocol::socketPath(0x7A1));
    QVERIFY(client.waitForConnected(1000));
    // The key is queued before the poll is sent, because a poll that finds no key is answered at
    // once with none.
    terminals.pressKey(0, '5');
    client.write(SimProtocol::encode({Kind::KeyPoll, 0, {}}));
    SimProtocol::Reader reader;
    std::optional<Message> answer;
    // The answer may arrive in pieces, so reading goes on until the reader has a whole message or
    // two seconds bring no bytes.
    while (!answer && client.waitForReadyRead(2000)) {
        reader.append(client.readAll());
        answer = reader.next();
    }
    QVERIFY(answer);
    QCOMPARE(SimProtocol::answerValue(*answer), '5');
}

void TestProtocol::driverSurvivesMalformedAnswers_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("a request instead of an answer") << SimProtocol::encode({Kind::KeyPoll, 0, {}});
    QTest::newRow("answer too short") << raw(3, 0x80, 0, "x");
    // The size promises one more byte than is sent, so the driver is left waiting and only its
    // timeout ends the call.
    QTest::newRow("truncated answer") << raw(4, 0x80, 0, "x");
    // Without the huge size in front, the four bytes that follow would be the body of a proper
    // answer.
    QTest::newRow("oversized length") << QByteArray("\xFF\xFF\x80\x00\x05\x00", 6);
    // The first two bytes read as the size 0x3713, that is 14099, and only seven bytes follow.
    QTest::newRow("noise") << QByteArray("\x13\x37\xFE\x30\x30\x4B\x00\x00\x00", 9);
}

// The driver drops what does not fit; a key poll then answers no key.
void TestProtocol::driverSurvivesMalformedAnswers()
{
    QFETCH(QByteArray, reply);
    ScriptedServer server(SimProtocol::socketPath(0x7A2), reply);
    UlmexLpt driver({standInDriver()});
    QVERIFY2(driver.load(), qPrintable(driver.errorString()));
    driver.configLpt(0x7A2, 100);

    // The literal is split because a hexadecimal escape would take the digits after it as its own.
    // The array is writable, as acesso takes a plain char pointer, and the checks below show that
    // it comes back unchanged.
    char frame[] = "\xFE" "00K";
    QCOMPARE(driver.acesso(frame), 0);
    QCOMPARE(QByteArray(frame), QByteArray("\xFE" "00K"));
    char display[] = "\xFE" "01Dabc";
    QCOMPARE(driver.acesso(display), 0);
    QCOMPARE(QByteArray(display), QByteArray("\xFE" "01Dabc"));
    QCOMPARE(driver.clear(0), 0);
}

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
