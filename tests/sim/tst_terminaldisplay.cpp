/*
 * Checks the text display, the key queue and the pair of simulated terminals that combines them,
 * without any event loop. Display cases are table rows: each row's script is replayed on a new
 * display, then both lines and the cursor are compared. The queue is tested alone first, then
 * through the terminals, where keys enter by pressKey and leave one at a time in answer to KeyPoll
 * messages.
 */
#include "sim/simulador/simulatedterminals.h"

#include <QTest>

using SimProtocol::Kind;

class TestTerminalDisplay : public QObject
{
    Q_OBJECT

private slots:
    void display_data();
    void display();
    void keyQueue();
    void terminalsServeKeysInOrderAndRefuseWhenFull();
    void terminalsOtherThanZeroAndOneDoNotExist();
};

// Steps separated by '|': "C" clears, "P<line>,<column>" moves the cursor,
// "W<text>" writes the text's Latin-1 bytes.
static void run(TerminalDisplay &display, const QString &script)
{
    // Skipping empty parts lets the empty script of the "fresh" row run no step, so step[0] always
    // exists. Written text cannot itself contain '|'.
    for (const QString &step : script.split(u'|', Qt::SkipEmptyParts)) {
        const QString argument = step.mid(1);
        if (step[0] == u'C') {
            display.clear();
        } else if (step[0] == u'P') {
            const QStringList position = argument.split(u',');
            display.moveCursor(position[0].toInt(), position[1].toInt());
        } else {
            display.write(argument.toLatin1());
        }
    }
}

static QString padded(const QString &text)
{
    // Display lines come back at full width, so expected text needs trailing blanks. A longer text
    // is not cut and would fail the comparison.
    return text.leftJustified(TerminalDisplay::Columns, u' ');
}

void TestTerminalDisplay::display_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("line0");
    QTest::addColumn<QString>("line1");
    QTest::addColumn<int>("cursorLine");
    QTest::addColumn<int>("cursorColumn");

    QTest::newRow("fresh") << "" << "" << "" << 0 << 0;
    QTest::newRow("writing moves the cursor") << "WHello" << "Hello" << "" << 0 << 5;
    QTest::newRow("clear blanks and homes") << "Wabc|P1,3|Wd|C" << "" << "" << 0 << 0;
    QTest::newRow("second line") << "P1,0|WPreco Item" << "" << "Preco Item" << 1 << 10;
    QTest::newRow("position clamped") << "P5,40|Wz" << "" << "                   z" << 1 << 20;
    // Backspace moves without erasing: from column 3 back to 1, X replaces b, and c stays.
    QTest::newRow("backspace steps back") << "Wabc\b\bX" << "aXc" << "" << 0 << 2;
    QTest::newRow("backspace at column 0") << "W\b\bA" << "A" << "" << 0 << 1;
    QTest::newRow("text past column 19 not shown")
        << "W0123456789ABCDEFGHIJKLMN" << "0123456789ABCDEFGHIJ" << "" << 0 << 20;
    // The 22 characters leave the cursor at 20, not 22, so one backspace reaches column 19 and Z
    // replaces J.
    QTest::newRow("backspace from past the end")
        << "W0123456789ABCDEFGHIJKL\bZ" << "0123456789ABCDEFGHIZ" << "" << 0 << 20;
    QTest::newRow("windows-1252 characters") << QString::fromLatin1("W\xE7\x80\x99") << "ç€™" << "" << 0 << 3;
    QTest::newRow("writing over") << "WPasse|P0,0|WM" << "Masse" << "" << 0 << 1;
}

void TestTerminalDisplay::display()
{
    QFETCH(QString, script);
    QFETCH(QString, line0);
    QFETCH(QString, line1);
    QFETCH(int, cursorLine);
    QFETCH(int, cursorColumn);

    TerminalDisplay display;
    run(display, script);
    QCOMPARE(display.line(0), padded(line0));
    QCOMPARE(display.line(1), padded(line1));
    QCOMPARE(display.cursorLine(), cursorLine);
    QCOMPARE(display.cursorColumn(), cursorColumn);
}

void TestTerminalDisplay::keyQueue()
{
    KeyQueue queue;
    QCOMPARE(queue.pop(), 0);
    // Zero is what pop returns for an empty queue, so it cannot be a key.
    QVERIFY(!queue.push(0));
    for (int i = 0; i < KeyQueue::Capacity; ++i)
        QVERIFY(queue.push(static_cast<quint8>(1 + i)));
    QVERIFY(!queue.push(200));
    QCOMPARE(queue.size(), KeyQueue::Capacity);
    QCOMPARE(queue.pop(), 1);
    // One pop frees one place; 200 must then come out behind the older keys.
    QVERIFY(queue.push(200));
    for (int i = 1; i < KeyQueue::Capacity; ++i)
        QCOMPARE(queue.pop(), 1 + i);
    QCOMPARE(queue.pop(), 200);
    QCOMPARE(queue.pop(), 0);
}

void TestTerminalDisplay::terminalsServeKeysInOrderAndRefuseWhenFull()
{
    SimulatedTerminals terminals;
    const SimProtocol::Message poll{Kind::KeyPoll, 1, {}};
    for (int i = 0; i < KeyQueue::Capacity; ++i)
        QVERIFY(terminals.pressKey(1, static_cast<quint8>('0' + i % 10)));
    QVERIFY(!terminals.pressKey(1, '9'));
    QCOMPARE(terminals.queuedKeys(1), KeyQueue::Capacity);
    QCOMPARE(terminals.queuedKeys(0), 0);
    for (int i = 0; i < KeyQueue::Capacity; ++i)
        QCOMPARE(terminals.apply(poll), '0' + i % 10);
    QCOMPARE(terminals.apply(poll), 0);
    QCOMPARE(terminals.apply({Kind::KeyPoll, 0, {}}), 0);
}

void TestTerminalDisplay::terminalsOtherThanZeroAndOneDoNotExist()
{
    SimulatedTerminals terminals;
    QVERIFY(!terminals.pressKey(2, '1'));
    QCOMPARE(terminals.apply({Kind::Display, 2, "text"}), 0);
    QCOMPARE(terminals.apply({Kind::KeyPoll, 7, {}}), 0);
    // The text sent to terminal 2 must not have landed on an existing one.
    for (int t = 0; t < SimulatedTerminals::Count; ++t)
        QCOMPARE(terminals.display(t).line(0), padded(QString()));

    terminals.apply({Kind::Display, 1, "ok"});
    QCOMPARE(terminals.display(1).line(0), padded("ok"));
    QCOMPARE(terminals.display(0).line(0), padded(QString()));
}

QTEST_APPLESS_MAIN(TestTerminalDisplay)
#include "tst_terminaldisplay.moc"
