/*
 * Exercises the simulator's user interface with no server behind it. Clicks and typing enter at a
 * panel and are read back as key polls through SimulatedTerminals::apply(); messages given to
 * apply() go the other way and appear in the traffic pane. Changes reach the window through the
 * event loop, so checks of what it shows after traffic wait or process events first. Where a
 * window is used, the terminals object is declared before it, because the window refers to it and
 * has to be destroyed first.
 */
#include "sim/simulador/lcdwidget.h"
#include "sim/simulador/simulatorwindow.h"
#include "sim/simulador/terminalpanel.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <thread>

class TestSimulatorWindow : public QObject
{
    Q_OBJECT

private slots:
    void keyCodes_data();
    void keyCodes();
    void typingAndKeypadQueueKeysOnThatTerminal();
    void fullQueueRefusesVisibly();
    void trafficPaneTogglesAndStaysBounded();
    void hexViewShowsEachFrameAndBack();
    void floodIsCoalescedBeforeTheWindow();
    void clientCountWarnsOfASecondProgram();
    void codeFieldQueuesTheCodeAndEnterOrNothing_data();
    void codeFieldQueuesTheCodeAndEnterOrNothing();
};

void TestSimulatorWindow::keyCodes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b" << 8;
    QTest::newRow("delete") << int(Qt::Key_Delete) << "\x7f" << 127;
    QTest::newRow("return") << int(Qt::Key_Return) << "\r" << 13;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << "\r" << 13;
    QTest::newRow("digit") << int(Qt::Key_7) << "7" << int('7');
    // Key_A names the key in either case, so the lower-case code has to come from the text.
    QTest::newRow("lower-case letter") << int(Qt::Key_A) << "a" << int('a');
    // Codes are Windows-1252, where this letter is 231 and the euro sign of the next row is 0x80.
    QTest::newRow("c cedilla") << int(Qt::Key_Ccedilla) << "ç" << 231;
    // Key 0 names no key, so the text alone decides.
    QTest::newRow("euro sign") << 0 << "€" << 0x80;
    QTest::newRow("question mark") << int(Qt::Key_Question) << "?" << int('?');
    // 0 stands for no code: here the code page lacks the character, and in the next row the key
    // brings no text.
    QTest::newRow("not in the code page") << 0 << "Ω" << 0;
    QTest::newRow("shift alone") << int(Qt::Key_Shift) << "" << 0;
}

void TestSimulatorWindow::keyCodes()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, code);
    QCOMPARE(LcdWidget::keyCode(key, text), code);
}

void TestSimulatorWindow::typingAndKeypadQueueKeysOnThatTerminal()
{
    SimulatedTerminals terminals;
    SimulatorWindow window(terminals, 0x378);
    window.show();
    LcdWidget *lcd = window.panel(1)->lcd();
    QTest::keyClicks(lcd, QStringLiteral("12"));
    QTest::keyClick(lcd, Qt::Key_Backspace);
    const auto buttons = window.panel(1)->findChildren<QPushButton *>();
    // The button is found by its caption, so a changed caption fails the check below before the
    // iterator is used.
    const auto clear = std::find_if(buttons.begin(), buttons.end(),
                                    [](QPushButton *b) { return b->text() == QStringLiteral("Limpa"); });
    QVERIFY(clear != buttons.end());
    QTest::mouseClick(*clear, Qt::LeftButton);

    // Nothing has reached terminal 0: a panel's keys go to its own terminal.
    QCOMPARE(terminals.queuedKeys(0), 0);
    const SimProtocol::Message poll{SimProtocol::Kind::KeyPoll, 1, {}};
    // One poll takes one key, in the order typed: the two digits, 8 for Backspace, 127 for the
    // Limpa button, then 0 because the queue is empty.
    for (const int expected : {int('1'), int('2'), 8, 127, 0})
        QCOMPARE(terminals.apply(poll), expected);
}

void TestSimulatorWindow::fullQueueRefusesVisibly()
{
    SimulatedTerminals terminals;
    SimulatorWindow window(terminals, 0x378);
    window.show();
    LcdWidget *lcd = window.panel(0)->lcd();
    // One click more than the queue holds. The last key is refused, the count stays at Capacity,
    // and a label in the panel has to say so.
    for (int i = 0; i < KeyQueue::Capacity + 1; ++i)
        QTest::keyClick(lcd, Qt::Key_5);
    QCOMPARE(terminals.queuedKeys(0), KeyQueue::Capacity);
    // Delivers what the clicks left pending before the labels are read.
    QCoreApplication::processEvents();
    const auto labels = window.panel(0)->findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.begin(), labels.end(),
                        [](QLabel *l) { return l->text().contains(QStringLiteral("Fila cheia")); }));
}

void TestSimulatorWindow::trafficPaneTogglesAndStaysBounded()
{
    SimulatedTerminals terminals;
    SimulatorWindow window(terminals, 0x378);
    window.show();
    QVERIFY(!window.traffic()->isVisible());
    window.trafficToggle()->click();
    QVERIFY(window.traffic()->isVisible());

    // A hundred entries more than the pane keeps, so the oldest hundred are dropped and counted in
    // the label.
    for (int i = 0; i < SimulatorWindow::TrafficLines + 100; ++i)
        terminals.apply({SimProtocol::Kind::Display, 0, QByteArray("a\bb")});
    terminals.apply({SimProtocol::Kind::KeyPoll, 0, {}}); // no key: not listed
    QTRY_COMPARE(window.traffic()->blockCount(), SimulatorWindow::TrafficLines);
    // A control byte is listed by its hex code, so the backspace in the payload shows as ⟨08⟩. The
    // last line is still a display, since the poll without a key added none.
    QVERIFY(window.traffic()->toPlainText().endsWith(QStringLiteral("T0  Texto   \"a⟨08⟩b\"")));
    QCOMPARE(window.discardedLabel()->text(), QStringLiteral("100 entradas antigas descartadas"));
    QVERIFY(window.discardedLabel()->isVisible());

    // The process id keeps two runs at the same time from using one file.
    const QString saved = QDir::temp().filePath(QStringLiteral("lumicador-trafego-%1.txt").arg(QCoreApplication::applicationPid()));
    // An empty result means the file was saved; a failure gives a text, as the path in a missing
    // folder shows below.
    QCOMPARE(window.saveTraffic(saved), QString());
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text)); // lines end in CR LF on Windows
    const QString text = QString::fromUtf8(file.readAll());
    // The saved file opens with the discard count, which tells its reader that the first entries
    // are absent.
    QVERIFY(text.startsWith(QStringLiteral("100 entradas antigas descartadas\n")));
    QCOMPARE(text.count(QStringLiteral("Texto")), SimulatorWindow::TrafficLines);
    file.remove();
    QVERIFY(!window.saveTraffic(QStringLiteral("/nao/existe/trafego.txt")).isEmpty());

    window.clearTraffic();
    QVERIFY(window.traffic()->toPlainText().isEmpty());
    // The pane is still open here, so it is the clearing that hides the label and not a hidden
    // parent.
    QVERIFY(!window.discardedLabel()->isVisible());

    window.trafficToggle()->click();
    QVERIFY(!window.traffic()->isVisible());
}

void TestSimulatorWindow::hexViewShowsEachFrameAndBack()
{
    SimulatedTerminals terminals;
    SimulatorWindow window(terminals, 0x378);
    window.show();
    window.trafficToggle()->click();
    QVERIFY(window.hexToggle()->isVisible());
    terminals.apply(SimProtocol::configuration(0x378, 500));
    terminals.apply({SimProtocol::Kind::Display, 1, QByteArray("A\xE7")});
    QTRY_COMPARE(window.traffic()->blockCount(), 2);
    // Reads the pane anew at each call, so the checks after a toggle or a new frame see the
    // current text.
    const auto lines = [&window] { return window.traffic()->toPlainText().split(u'\n'); };
    QVERIFY2(lines().at(0).endsWith(QStringLiteral("--  ConfigLpt  porta 378, timeout 500")), qPrintable(lines().at(0)));
    QVERIFY(lines().at(1).endsWith(QStringLiteral("T1  Texto   \"Aç\"")));

    window.hexToggle()->click();
    // Low byte first: length 6, kind 5, terminal 0, port 0x378 as 78 03 and timeout 500 as F4 01.
    // The length counts the six bytes after it and not its own two.
    QVERIFY(lines().at(0).endsWith(QStringLiteral("ConfigLpt  06 00 05 00 78 03 F4 01")));
    QVERIFY(lines().at(1).endsWith(QStringLiteral("Texto   04 00 01 01 41 E7")));
    // A frame that arrives while hex is on has to appear in hex as well, not just those already
    // listed.
    terminals.apply({SimProtocol::Kind::Clear, 0, {}});
    QTRY_COMPARE(window.traffic()->blockCount(), 3);
    QVERIFY(lines().at(2).endsWith(QStringLiteral("T0  Limpa   02 00 03 00")));

    window.hexToggle()->click();
    // Toggling rewrites the existing lines: the count stays 3, and the entry that arrived during
    // hex view now reads as text too.
    QCOMPARE(window.traffic()->blockCount(), 3);
    QVERIFY(lines().at(1).endsWith(QStringLiteral("\"Aç\"")));
    QVERIFY(lines().at(2).endsWith(QStringLiteral("T0  Limpa   ")));
}

// A client flooding display frames from the server's thread: however many
// come, the window is told once and takes a bounded update.
void TestSimulatorWindow::floodIsCoalescedBeforeTheWindow()
{
    SimulatedTerminals terminals;
    int told = 0;
    // A direct connection runs the lambda in the flooding thread at the moment of the signal. A
    // queued one would wait for this thread's event loop, which does not run here, and told would
    // stay 0.
    connect(&terminals, &SimulatedTerminals::changed, this, [&told] { ++told; }, Qt::DirectConnection);
    constexpr int frames = 200000;
    std::thread flood([&terminals] {
        for (int i = 0; i < frames; ++i)
            terminals.apply({SimProtocol::Kind::Display, static_cast<quint8>(i % 2), QByteArray::number(i)});
    });
    // After the join the flooding thread no longer writes told, so a plain int can be read here.
    flood.join();
    QCOMPARE(told, 1);

    const SimulatedTerminals::Update update = terminals.takeUpdate();
    // The newest entries are kept and the older ones just counted: the last payload is 199999, and
    // kept plus discarded make 200,000.
    QCOMPARE(int(update.traffic.size()), SimulatedTerminals::MaxPendingTraffic);
    QCOMPARE(update.discarded, frames - SimulatedTerminals::MaxPendingTraffic);
    QCOMPARE(update.traffic.back().payload, QStringLiteral("\"%1\"").arg(frames - 1));
    // Even frames went to terminal 0 and odd ones to terminal 1, so both displays are marked as
    // changed, and no key was pressed.
    QVERIFY(update.displays[0] && update.displays[1] && !update.keys[0]);
    QVERIFY(terminals.takeUpdate().traffic.empty());

    // Taking the update lets the next change be signalled again, so told rises to 2. A key press
    // marks its own terminal and adds no traffic.
    terminals.pressKey(1, '3');
    QCOMPARE(told, 2);
    const SimulatedTerminals::Update keys = terminals.takeUpdate();
    QVERIFY(keys.keys[1] && !keys.keys[0] && keys.traffic.empty());
}

void TestSimulatorWindow::clientCountWarnsOfASecondProgram()
{
    SimulatedTerminals terminals;
    SimulatorWindow window(terminals, 0x378);
    // Each count replaces the text of the one before: one program is the normal case, two bring
    // the warning, and none goes back to waiting.
    window.setClientCount(1);
    QVERIFY(window.connectionLabel()->text().contains(QStringLiteral("conectado")));
    window.setClientCount(2);
    QVERIFY(window.connectionLabel()->text().contains(QStringLiteral("Atenção: 2 programas")));
    window.setClientCount(0);
    QVERIFY(window.connectionLabel()->text().contains(QStringLiteral("Aguardando")));
}

void TestSimulatorWindow::codeFieldQueuesTheCodeAndEnterOrNothing_data()
{
    QTest::addColumn<int>("alreadyQueued");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("queued"); // empty: refused
    QTest::addColumn<QString>("said");
    QTest::newRow("a code") << 0 << "7891234567890" << QByteArray("7891234567890\r") << "";
    QTest::newRow("blanks around") << 0 << " 42 " << QByteArray("42\r") << "";
    QTest::newRow("not only digits") << 0 << "12a" << QByteArray() << "só dígitos";
    QTest::newRow("empty") << 0 << "" << QByteArray() << "só dígitos";
    // Enter takes a place too. With Capacity - 3 keys queued, two digits and Enter fill the queue
    // exactly; with one more queued, as in the next row, the whole code is refused and not cut
    // short.
    QTest::newRow("just fits") << KeyQueue::Capacity - 3 << "12" << QByteArray("12\r") << "";
    QTest::newRow("does not fit") << KeyQueue::Capacity - 2 << "12" << QByteArray() << "não cabe na fila";
}

void TestSimulatorWindow::codeFieldQueuesTheCodeAndEnterOrNothing()
{
    QFETCH(int, alreadyQueued);
    QFETCH(QString, typed);
    QFETCH(QByteArray, queued);
    QFETCH(QString, said);
    SimulatedTerminals terminals;
    SimulatorWindow window(terminals, 0x378);
    window.show();
    QVERIFY(terminals.pressKeys(1, QByteArray(alreadyQueued, '9')));
    QLineEdit *field = window.panel(1)->codeField();
    field->setText(typed);
    QTest::keyClick(field, Qt::Key_Return);

    QCOMPARE(terminals.queuedKeys(1), alreadyQueued + queued.size());
    // The oldest keys come out first, so the nines are taken off before the rest is compared with
    // the code.
    for (int i = 0; i < alreadyQueued; ++i)
        terminals.apply({SimProtocol::Kind::KeyPoll, 1, {}});
    QByteArray got;
    // Ends at the 0 that an empty queue answers.
    while (const qint16 key = terminals.apply({SimProtocol::Kind::KeyPoll, 1, {}}))
        got.append(static_cast<char>(key));
    QCOMPARE(got, queued);
    QCOMPARE(field->text(), queued.isEmpty() ? typed : QString()); // a refused code stays to be corrected
    const auto labels = window.panel(1)->findChildren<QLabel *>();
    // Any text contains the empty string, so an empty said is ruled out first; otherwise an
    // accepted code would match every label.
    QCOMPARE(std::any_of(labels.begin(), labels.end(), [&](QLabel *l) { return !said.isEmpty() && l->text().contains(said); }),
             !said.isEmpty());
    QCOMPARE(terminals.queuedKeys(0), 0);
}

QTEST_MAIN(TestSimulatorWindow)
#include "tst_simulatorwindow.moc"
