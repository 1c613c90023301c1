/*
 * Drives the control window with mouse clicks and reads the outcome off the simulated terminals'
 * displays, so a code travels the whole way from key press to shown text. Both tests share one
 * shape: a SimulatedTerminals object is the state that the server, the test and, in the second,
 * the simulator's window all work on. The server has to be serving before the window's start
 * button is clicked, and the display is then polled, since answers arrive while the event loop
 * runs.
 */
#include "app/frmlumicador.h"
#include "catalogo/catalogfile.h"
#include "harness/standindriver.h"
#include "sim/simulador/lcdwidget.h"
#include "sim/simulador/simulatorserver.h"
#include "sim/simulador/simulatorwindow.h"
#include "sim/simulador/terminalpanel.h"

#include <QTemporaryDir>
#include <QTest>

// The whole system: the control window, the stand-in driver loaded through the
// real binding, and the simulator serving port 378 from its own thread.
class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void queryOnTerminal0();
    void pricesFromTheCatalogOnBothTerminals();
};

// Trimmed, so the expected texts need not carry the blanks that pad or centre a line on the
// display.
static QString line(const SimulatedTerminals &terminals, int terminal, int index)
{
    return terminals.display(terminal).line(index).trimmed();
}

void TestEndToEnd::queryOnTerminal0()
{
    // Set before the window exists, so that a port lock kept in the runtime directory falls in a
    // folder of this test's own.
    QTemporaryDir runtimeDir;
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    SimulatedTerminals terminals;
    SimulatorServer server(terminals);
    QCOMPARE(server.start(0x378), QString());

    FrmLumicador window({standInDriver()});
    window.show();
    QTest::mouseClick(&window.BtIniciar, Qt::LeftButton);
    QCOMPARE(window.BtIniciar.text(), QStringLiteral("Termina"));

    for (int t = 0; t <= 1; ++t)
        QTRY_COMPARE_WITH_TIMEOUT(line(terminals, t, 0), QStringLiteral("Passe o Produto"), 5000);

    // No Enter follows: the fourteenth digit alone completes the code.
    for (const char digit : QByteArray("78912345678904"))
        QVERIFY(terminals.pressKey(0, static_cast<quint8>(digit)));
    QTRY_COMPARE_WITH_TIMEOUT(line(terminals, 0, 0), QStringLiteral("Cod:78912345678904"), 5000);
    QCOMPARE(line(terminals, 0, 1), QStringLiteral("Preco Item"));
    // Zero shows that the service took all fourteen keys, leaving none to start the next code.
    QCOMPARE(terminals.queuedKeys(0), 0);

    // The idle messages come back within three ticks.
    QTRY_VERIFY_WITH_TIMEOUT(line(terminals, 0, 1) == QStringLiteral("Quorlen Tecnologia")
                                 || line(terminals, 0, 0) == QStringLiteral("Passe o Produto"),
                             5000);
    QTest::mouseClick(&window.BtSair, Qt::LeftButton);
    QVERIFY(!window.isVisible());
}

// With a catalogue: a code typed on terminal 0's keypad and one sent through
// terminal 1's "Código" field, as a scanner would, show description and price.
void TestEndToEnd::pricesFromTheCatalogOnBothTerminals()
{
    QTemporaryDir runtimeDir;
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    const QString catalog = runtimeDir.filePath(QStringLiteral("produtos.db"));
    // Prices are whole cents: 549 is shown below as R$ 5,49.
    QCOMPARE(writeCatalogFile(catalog, {{"7891234567890", "Leite integral 1L", 549},
                                        {"42", "Pão francês kg", 1899}}),
             QString());
    SimulatedTerminals terminals;
    SimulatorServer server(terminals);
    QCOMPARE(server.start(0x378), QString());
    SimulatorWindow simulator(terminals, 0x378);
    simulator.show();

    FrmLumicador window({standInDriver()});
    window.usaCatalogo(catalog);
    window.show();
    QTest::mouseClick(&window.BtIniciar, Qt::LeftButton);
    QCOMPARE(window.BtIniciar.text(), QStringLiteral("Termina"));
    QTRY_COMPARE_WITH_TIMEOUT(line(terminals, 1, 0), QStringLiteral("Passe o Produto"), 5000);

    // Fourteen digits for a thirteen-digit catalogue code: 07891234567890 finds 7891234567890, so
    // the leading zero must not count.
    QTest::keyClicks(simulator.panel(0)->lcd(), QStringLiteral("07891234567890"));
    QLineEdit *scanner = simulator.panel(1)->codeField();
    scanner->setFocus();
    QTest::keyClicks(scanner, QStringLiteral("42"));
    // A code as short as 42 needs Return to end it.
    QTest::keyClick(scanner, Qt::Key_Return);
    QVERIFY(scanner->text().isEmpty());

    QTRY_COMPARE_WITH_TIMEOUT(line(terminals, 0, 0), QStringLiteral("Leite integral 1L"), 5000);
    QCOMPARE(line(terminals, 0, 1), QStringLiteral("R$ 5,49"));
    QTRY_COMPARE_WITH_TIMEOUT(line(terminals, 1, 0), QStringLiteral("Pão francês kg"), 5000);
    QCOMPARE(line(terminals, 1, 1), QStringLiteral("R$ 18,99"));
    QTest::mouseClick(&window.BtSair, Qt::LeftButton);
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
