// The simulator's pipe is its own: where another program made the port's pipe
// first (another user squatting the name), the port is refused with the
// reason, never shared; once that program is gone, it is served.

#include "sim/protocol/portplace.h"
#include "sim/simulador/simulatorserver.h"

#include <QTest>

#include <windows.h>

class TestSimulatorPipe : public QObject
{
    Q_OBJECT

private slots:
    void pipeMadeFirstByAnotherProgramIsRefused();
};

void TestSimulatorPipe::pipeMadeFirstByAnotherProgramIsRefused()
{
    constexpr quint16 port = 0x278;
    const QString path = SimProtocol::socketPath(port);
    // Open to all, so that a server would add its instances to it.
    HANDLE squatter = ::CreateNamedPipeW(reinterpret_cast<const wchar_t *>(path.utf16()), PIPE_ACCESS_DUPLEX,
                                         PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES, 0, 0, 0, nullptr);
    QVERIFY(squatter != INVALID_HANDLE_VALUE);
    SimulatedTerminals terminals;
    {
        SimulatorServer server(terminals);
        const QString refused = server.start(port);
        QVERIFY2(refused.startsWith(QStringLiteral("O canal %1 já foi criado por outro programa").arg(path)),
                 qPrintable(refused));
    }
    ::CloseHandle(squatter);
    SimulatorServer server(terminals);
    QCOMPARE(server.start(port), QString());
}

QTEST_GUILESS_MAIN(TestSimulatorPipe)
#include "tst_simulatorpipe.moc"
