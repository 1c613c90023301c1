// An overlapped call whose wait fails (its event handle no longer valid) has
// failed, and is over when finishCall returns: the system no longer writes to
// the call's state or buffer after that.

#include "base/winsystem/winsystem.h"

#include <QTest>

class TestOverlappedCall : public QObject
{
    Q_OBJECT

private slots:
    void failedWaitEndsTheCall();
};

void TestOverlappedCall::failedWaitEndsTheCall()
{
    const std::wstring name = L"\\\\.\\pipe\\lumicador-teste-" + std::to_wstring(::GetCurrentProcessId());
    HANDLE server = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE, 1,
                                       4096, 4096, 0, nullptr);
    QVERIFY(server != INVALID_HANDLE_VALUE);
    HANDLE client = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    QVERIFY(client != INVALID_HANDLE_VALUE);

    char buffer[16];
    OverlappedCall call;
    const BOOL started = ::ReadFile(server, buffer, sizeof buffer, nullptr, &call); // nothing to read: pending
    QVERIFY(!started && ::GetLastError() == ERROR_IO_PENDING);
    HANDLE event = std::exchange(call.hEvent, reinterpret_cast<HANDLE>(std::intptr_t(0x7ffffff0)));
    bool timedOut = true;
    QCOMPARE(finishCall(server, call, started, INFINITE, &timedOut), std::nullopt);
    QVERIFY(HasOverlappedIoCompleted(&call));
    QVERIFY(!timedOut);
    call.hEvent = event;

    ::CloseHandle(client);
    ::CloseHandle(server);
}

QTEST_GUILESS_MAIN(TestOverlappedCall)
#include "tst_overlappedcall.moc"
