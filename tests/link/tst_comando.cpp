/*
 * Checks the exact bytes and calls that the window's display and key functions hand to the driver
 * library. For each test function and data row, init makes a window, starts and stops it once so
 * that the driver is loaded, then resets the recorder. The tests set Terminal, call one of the
 * window's functions and compare the recorder's list with the expected calls, written as hex
 * frames.
 */
#include "app/frmlumicador.h"
#include "base/windows1252.h"
#include "harness/recorder.h"

#include <QTest>

// The frames and calls that reach the driver library, seen by the recording driver
// loaded through the window's own binding.
class TestComando : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void displayCalls_data();
    void displayCalls();
    void keyPoll_data();
    void keyPoll();
    void commandKeepsWhatTheDriverLeft();

private:
    // Declared before the window, so it is destroyed after it.
    Recorder recorder;
    std::unique_ptr<FrmLumicador> window;
};

void TestComando::init()
{
    window = std::make_unique<FrmLumicador>();
    window->BtIniciar_Click(); // loads the driver
    window->BtIniciar_Click();
    QCOMPARE(window->BtIniciar.text(), QStringLiteral("Inicia"));
    // Drops what the start and stop above recorded; the tests compare the whole list.
    recorder.reset();
}

void TestComando::displayCalls_data()
{
    QTest::addColumn<int>("terminal");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("calls");

    // A display frame is FE, the terminal as two digits (30 31 for 01), 44 for D, then the text's
    // bytes.
    QTest::newRow("text on terminal 1")
        << 1 << "display" << "Preco Item"
        << QStringList{"Dll_Acesso(FE 30 31 44 50 72 65 63 6F 20 49 74 65 6D)"};
    QTest::newRow("empty text still hands a frame over")
        << 0 << "display" << "" << QStringList{"Dll_Acesso(FE 30 30 44)"};
    QTest::newRow("c cedilla as byte 231")
        << 0 << "display" << "ç" << QStringList{"Dll_Acesso(FE 30 30 44 E7)"};
    QTest::newRow("unmappable character as ?")
        << 0 << "display" << "Ω" << QStringList{"Dll_Acesso(FE 30 30 44 3F)"};
    // Each thorn would be byte FE in Windows-1252. Both go out as 3F, so the "01D" behind them
    // stays plain text.
    QTest::newRow("thorn, the frame marker's byte, as ?: never a frame inside a frame")
        << 0 << "display" << "aþþ01D" << QStringList{"Dll_Acesso(FE 30 30 44 61 3F 3F 30 31 44)"};
    QTest::newRow("echo of backspace")
        << 0 << "echo" << QString(QChar(8)) << QStringList{"Dll_Acesso(FE 30 30 44 08)"};
    QTest::newRow("echo of a star on terminal 1")
        << 1 << "echo" << "*" << QStringList{"Dll_Acesso(FE 30 31 44 2A)"};
    QTest::newRow("clear") << 1 << "clear" << "" << QStringList{"Dll_Clear(1)"};
    QTest::newRow("cursor to line 1, column 0 on terminal 1")
        << 1 << "poscur" << "" << QStringList{"Dll_PosCur(1,1,0)"};
}

void TestComando::displayCalls()
{
    QFETCH(int, terminal);
    QFETCH(QString, operation);
    QFETCH(QString, text);
    QFETCH(QStringList, calls);

    window->Terminal = static_cast<qint16>(terminal);
    if (operation == "display") {
        window->Gdisplay(text);
    } else if (operation == "echo") {
        // Gecho takes its character from Tecla, so that is set first.
        window->Tecla = text;
        window->Gecho();
    } else if (operation == "clear") {
        window->Gclear();
    } else {
        window->Gposcur(1, 0);
    }
    QCOMPARE(recorder.calls(), calls);
}

void TestComando::keyPoll_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("tecla");

    // A string holding one zero character, which is not the same as an empty string.
    QTest::newRow("no key") << 0 << QString(QChar(0));
    QTest::newRow("A") << 65 << "A";
    QTest::newRow("c cedilla") << 231 << "ç";
    QTest::newRow("euro sign") << 0x80 << "€";
    // 0x10041 cut to 16 bits is 0x41, or 65.
    QTest::newRow("only the low 16 bits count") << 0x10041 << "A";
    QTest::newRow("negative code is no key") << -1 << QString(QChar(0));
    // 300 is rejected, not cut to a byte, which would give 44, a comma.
    QTest::newRow("code past a byte is no key") << 300 << QString(QChar(0));
}

// A field whose only position takes any key: the poll sets Tecla and the echo
// sends the same byte back.
void TestComando::keyPoll()
{
    QFETCH(int, answer);
    QFETCH(QString, tecla);

    window->Terminal = 0;
    window->Gget(QStringLiteral("X"));
    recorder.queueKey(answer);
    window->Gtrtecla();

    QCOMPARE(window->Tecla, tecla);
    QStringList expected{"Dll_Acesso(FE 30 30 4B)"};
    // Without a key nothing is echoed, so the poll stays the only call.
    if (tecla != QString(QChar(0)))
        expected << Recorder::displayCall(0, toWindows1252(tecla));
    QCOMPARE(recorder.calls(), expected);
}

// Comando is read back after the call: the driver may write into the frame, and what it left there
// is what the window keeps.
void TestComando::commandKeepsWhatTheDriverLeft()
{
    window->Terminal = 1;
    recorder.overwriteNextFrame("ABCDEFGH"); // longer than the frame: only 6 bytes fit
    window->Gdisplay(QStringLiteral("xy"));
    // The recorded frame still has the bytes as sent, 4 of header and 2 of text; the overwriting
    // shows only in Comando.
    QCOMPARE(recorder.calls(), QStringList{"Dll_Acesso(FE 30 31 44 78 79)"});
    QCOMPARE(window->Comando, QStringLiteral("ABCDEF"));

    // The next call builds its frame anew, with nothing left of "ABCDEF".
    window->Gdisplay(QStringLiteral("ç"));
    QCOMPARE(window->Comando, QString(QChar(254)) + QStringLiteral("01Dç"));
}

QTEST_MAIN(TestComando)
#include "tst_comando.moc"
