/*
 * Types key codes into masked fields of a window and checks what the field stores, where its
 * cursor stands and what reaches the display. Qt Test runs init before each test function and data
 * row, so no field state carries over. A test picks a terminal, opens a field with Gget, then
 * sends codes through type(), which queues one in the recorder and has Gtrtecla poll for it. The
 * outcome is read from the window's arrays, indexed by terminal, and from the calls the recorder
 * kept.
 */
#include "harness/startedwindow.h"

#include <QRandomGenerator>
#include <QTest>

// Masked field input, fed one key code per call through the recording driver.
class TestCampo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void keySequences_data();
    void keySequences();
    void starPositionLeavesStarInTecla();
    void getOnAnOpenFieldChangesNothing();
    void randomKeysKeepTheFieldConsistent();

private:
    qint16 type(int code);

    std::unique_ptr<StartedWindow> started;
};

void TestCampo::init()
{
    // Assignment alone would build the new window while the old one still existed.
    started.reset(); // the port is free again
    started = std::make_unique<StartedWindow>();
}

// The code must be queued before Gtrtecla runs, since that call does the polling. The tests expect
// 1 when the key closes the field and 0 while it stays open.
qint16 TestCampo::type(int code)
{
    started->recorder.queueKey(code);
    return started->window.Gtrtecla();
}

// `results` has one digit per key, `posicao` counts from 1, and `display` joins what the whole row
// sends. Bare literals stream in as QString, so the QByteArray columns need their type spelled
// out.
void TestCampo::keySequences_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QString>("results");
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<int>("posicao");
    QTest::addColumn<QByteArray>("display");

    const QString code = QStringLiteral("99999999999999");
    // The last digit closes the field without enter: thirteen 0s, a 1, and position 14 + 1 = 15.
    QTest::newRow("fourteen digits") << code << QByteArray("12345678901234") << "00000000000001"
                                     << "12345678901234" << 15 << QByteArray();
    // Built by length, because a literal would end at its zero byte and leave no key to type.
    QTest::newRow("no key") << code << QByteArray(1, '\0') << "0" << "" << 1 << QByteArray();
    QTest::newRow("letter and star dropped") << code << QByteArray("1A*2") << "0000" << "12" << 3 << QByteArray();
    QTest::newRow("slash stored, point ignored") << code << QByteArray("1/.") << "000" << "1/" << 3 << QByteArray();
    QTest::newRow("enter on a fresh field") << code << QByteArray("\r") << "1" << "" << 1 << QByteArray();
    QTest::newRow("enter after digits") << code << QByteArray("42\r") << "001" << "42" << 3 << QByteArray();
    // On an empty field the clear key closes it and becomes the entry itself; after input, as in
    // the next row, it wipes the entry and the field stays open.
    QTest::newRow("clear on a fresh field") << code << QByteArray("\x7f") << "1" << "\x7f" << 1 << QByteArray();
    QTest::newRow("clear after three digits")
        << code << QByteArray("123\x7f") << "0000" << "" << 1 << QByteArray("\b\b\b");
    QTest::newRow("backspace at position 1") << code << QByteArray("\b") << "0" << "" << 1 << QByteArray();
    QTest::newRow("backspace after two digits") << code << QByteArray("12\b") << "000" << "1" << 2 << QByteArray("\b");
    QTest::newRow("capital letters") << "AA" << QByteArray("aZB") << "001" << "ZB" << 3 << QByteArray("ZB");
    QTest::newRow("hidden digits") << "**" << QByteArray("1a2") << "001" << "12" << 3 << QByteArray("**");
    QTest::newRow("any character") << "XXX" << QByteArray("a?\xE7") << "001" << "a?ç" << 4 << QByteArray("a?\xE7");
    QTest::newRow("separator echoed, not stored")
        << "99/99" << QByteArray("12") << "00" << "12" << 4 << QByteArray("/");
    // The cursor goes from 4 back to 2, hence two \b: one for the slash, one for the digit.
    QTest::newRow("backspace over a separator")
        << "99/99" << QByteArray("12\b") << "000" << "1" << 2 << QByteArray("/\b\b");
    QTest::newRow("backspace after a separator removes the last character")
        << "99/99" << QByteArray("123\b") << "0000" << "12" << 4 << QByteArray("/\b");
    // Four \b for the four places of "12/3", although only three characters were stored.
    QTest::newRow("clear past a separator")
        << "99/99" << QByteArray("123\x7f") << "0000" << "" << 1 << QByteArray("/\b\b\b\b");
    // Skipping the final point puts the position at 4, past the mask, yet the field stays open
    // until enter; the 3 is dropped.
    QTest::newRow("point at the end, then nothing fits")
        << "99." << QByteArray("123\r") << "0001" << "12" << 4 << QByteArray(".");
    // Two of four integer places are filled when the point comes: two \b go back to the start, two
    // spaces pad, and "12." is written again. Entrada gets the padding but not the point.
    QTest::newRow("decimal point alignment")
        << "9999.99" << QByteArray("12.34") << "00001" << "  1234" << 8 << QByteArray("\b\b  12.");
    // The point was already echoed after the 2, so typing it goes back three places and rewrites
    // "12." with no padding.
    QTest::newRow("point with the integer part full")
        << "99.9" << QByteArray("12.") << "000" << "12" << 4 << QByteArray(".\b\b\b12.");
    // Under code 3 the position stays at 1 while characters pile up, until code 3 is typed. The
    // literal is split because \x02c would be read as a single escape.
    QTest::newRow("run up to code 3")
        << QString(QChar(3)) << QByteArray("ab\x02" "c\x03") << "00001" << "abc" << 1 << QByteArray();
    QTest::newRow("clear in a run of code 3")
        << QString(QChar(3)) << QByteArray("ab\x7f") << "001" << "\x7f" << 1 << QByteArray();
    QTest::newRow("lower-case x is no mask character")
        << "x9" << QByteArray("1a") << "00" << "" << 1 << QByteArray();
    // The run leaves the cursor at 3 with "12xyz" stored; backspace moves it to 2 and cuts the
    // entry to the one character before it.
    QTest::newRow("backspace after a run of code 3 cuts to the cursor")
        << "99" + QString(QChar(3)) << QByteArray("12xyz\b") << "000000" << "1" << 2 << QByteArray("\b");
    QTest::newRow("mask starting with a separator waits for enter")
        << "/99" << QByteArray("12\r") << "001" << "" << 1 << QByteArray();
}

void TestCampo::keySequences()
{
    QFETCH(QString, mask);
    QFETCH(QByteArray, keys);
    QFETCH(QString, results);
    QFETCH(QString, entrada);
    QFETCH(int, posicao);
    QFETCH(QByteArray, display);

    FrmLumicador &w = started->window;
    // Terminal 1 is used so that the checks on index 0 at the end can show the other terminal
    // untouched.
    w.Terminal = 1;
    QCOMPARE(w.Gget(mask), 1);
    QString got;
    // Without the cast, a signed char would turn byte 0xE7 into -25 instead of 231.
    for (const char key : keys)
        got += QString::number(type(static_cast<unsigned char>(key)));

    QCOMPARE(got, results);
    QCOMPARE(w.Entrada[1], entrada);
    QCOMPARE(w.Posicao[1], posicao);
    QCOMPARE(w.Editando[1], results.endsWith(u'1') ? 0 : 1);
    const QStringList calls = started->recorder.calls();
    QCOMPARE(Recorder::displayed(calls, 1), display);
    // One poll frame per key, also for keys the mask drops.
    QCOMPARE(calls.count(QStringLiteral("Dll_Acesso(FE 30 31 4B)")), keys.size());
    QVERIFY(Recorder::displayed(calls, 0).isEmpty());
    QCOMPARE(w.Editando[0], 0);
}

// Under a * position Tecla ends up holding the star that is shown, while Entrada keeps the digit
// typed.
void TestCampo::starPositionLeavesStarInTecla()
{
    FrmLumicador &w = started->window;
    w.Terminal = 0;
    w.Gget(QStringLiteral("*9"));
    QCOMPARE(type('7'), 0);
    QCOMPARE(w.Tecla, QStringLiteral("*"));
    QCOMPARE(w.Entrada[0], QStringLiteral("7"));
}

void TestCampo::getOnAnOpenFieldChangesNothing()
{
    FrmLumicador &w = started->window;
    w.Terminal = 0;
    QCOMPARE(w.Gget(QStringLiteral("999")), 1);
    type('5');
    QCOMPARE(w.Gget(QStringLiteral("AAAA")), 0);
    QCOMPARE(w.Mascara[0], QStringLiteral("999"));
    QCOMPARE(w.Posicao[0], 2);
    QCOMPARE(w.Entrada[0], QStringLiteral("5"));
    QVERIFY(started->recorder.take().size() == 1); // the one key poll
}

// Many random keys over several masks: the field never loses its footing.
void TestCampo::randomKeysKeepTheFieldConsistent()
{
    const QStringList masks{QStringLiteral("99999999999999"), QStringLiteral("99/99/9999"),
                            QStringLiteral("9999.99"), QStringLiteral("XXAA**"), QString(QChar(3)),
                            QStringLiteral("A/X.9"), QStringLiteral("/9"), QStringLiteral("99.")};
    // Includes codes outside a byte: -1, 300, and 0x10031, whose low 16 bits are 0x31, the digit
    // 1.
    const QList<int> special{0, 2, 3, 8, 13, 127, '.', '/', 'A', '*', -1, 300, 0x10031};
    // The fixed seed gives the same keys on each run, so a failure can be repeated.
    QRandomGenerator random(4242);
    FrmLumicador &w = started->window;

    for (int step = 0; step < 5000; ++step) {
        const qint16 t = static_cast<qint16>(random.bounded(2));
        w.Terminal = t;
        // A field still open keeps its mask, since Gget would return 0 on it.
        if (w.Editando[t] == 0)
            QCOMPARE(w.Gget(masks[random.bounded(masks.size())]), 1);
        const int key = random.bounded(3) == 0 ? special[random.bounded(special.size())]
                                               : random.bounded(256);
        const qint16 result = type(key);

        const int length = static_cast<int>(w.Mascara[t].size());
        // Length + 1 is a valid position: the cursor has passed the last place.
        QVERIFY2(w.Posicao[t] >= 1 && w.Posicao[t] <= length + 1,
                 qPrintable(QStringLiteral("position %1 in a mask of %2").arg(w.Posicao[t]).arg(length)));
        QCOMPARE(w.Editando[t], result == 1 ? 0 : 1);
        // Only terminals 0 and 1 are drawn, so anything at index 2 would be a write to the wrong
        // terminal.
        QVERIFY(w.Editando[2] == 0 && w.Posicao[2] == 0 && w.Entrada[2].isEmpty() && w.Mascara[2].isEmpty());
        started->recorder.take();
    }
}

QTEST_MAIN(TestCampo)
#include "tst_campo.moc"
