#include "app/frmlumicador.h"
#include "sim/simulador/simulatorserver.h"

#include <QTemporaryDir>
#include <QTest>

// The whole system: the control window, the stand-in driver loaded through the
// real binding, and the simulator serving port 378 from its own thread.
class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void queryOnTerminal0();
};

static QString line(const SimulatedTerminals &terminals, int terminal, int index)
{
    return terminals.display(terminal).line(index).trimmed();
}

void TestEndToEnd::queryOnTerminal0()
{
    QTemporaryDir runtimeDir;
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    SimulatedTerminals terminals;
    SimulatorServer server(terminals);
    QCOMPARE(server.start(0x378), QString());

    FrmLumicador window({QStringLiteral(STANDIN_DRIVER)});
    window.show();
    QTest::mouseClick(&window.BtIniciar, Qt::LeftButton);
    QCOMPARE(window.BtIniciar.text(), QStringLiteral("Termina"));

    for (int t = 0; t <= 1; ++t)
        QTRY_COMPARE_WITH_TIMEOUT(line(terminals, t, 0), QStringLiteral("Passe o Produto"), 5000);

    for (const char digit : QByteArray("78912345678904"))
        QVERIFY(terminals.pressKey(0, static_cast<quint8>(digit)));
    QTRY_COMPARE_WITH_TIMEOUT(line(terminals, 0, 0), QStringLiteral("Cod:78912345678904"), 5000);
    QCOMPARE(line(terminals, 0, 1), QStringLiteral("Preco Item"));
    QCOMPARE(terminals.queuedKeys(0), 0);

    // The idle messages come back within three ticks.
    QTRY_VERIFY_WITH_TIMEOUT(line(terminals, 0, 1) == QStringLiteral("Quorlen Tecnologia")
                                 || line(terminals, 0, 0) == QStringLiteral("Passe o Produto"),
                             5000);
    QTest::mouseClick(&window.BtSair, Qt::LeftButton);
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
