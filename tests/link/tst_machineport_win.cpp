// A port is one program's on the whole machine: another user's session (its own
// private folder) is refused it, told whose account holds it, until it is
// given up; an object of the port's name that another program made is said to
// be that program's, not a Lumicador's.

#include "link/portlock.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

class TestMachinePort : public QObject
{
    Q_OBJECT

private slots:
    void anotherSessionIsRefusedThePort();
    void anObjectAnotherProgramMadeIsNotALumicador();
};

void TestMachinePort::anotherSessionIsRefusedThePort()
{
    PortLock first;
    QCOMPARE(first.take(0x378), QString());

    const QByteArray ownFolder = qgetenv("LOCALAPPDATA");
    QTemporaryDir otherProfile;
    qputenv("LOCALAPPDATA", QDir::toNativeSeparators(otherProfile.path()).toLocal8Bit());
    wchar_t user[256];
    DWORD size = 256;
    QVERIFY(::GetUserNameW(user, &size));

    PortLock second;
    const QString refused = second.take(0x378);
    QVERIFY2(refused.startsWith(QStringLiteral("A porta 378 já é atendida por outro Lumicador nesta máquina, na conta "))
                 && refused.contains(QString::fromWCharArray(user)),
             qPrintable(refused));
    QCOMPARE(second.take(0x3BC), QString()); // another port is free
    first.release();
    QCOMPARE(second.take(0x378), QString());
    qputenv("LOCALAPPDATA", ownFolder);
}

void TestMachinePort::anObjectAnotherProgramMadeIsNotALumicador()
{
    HANDLE squatter = ::CreateMutexW(nullptr, FALSE, L"Global\\lumicador-porta-2e8");
    QVERIFY(squatter);
    PortLock lock;
    const QString refused = lock.take(0x2E8);
    ::CloseHandle(squatter);
    QVERIFY2(refused.startsWith(QStringLiteral("Outro programa mantém a porta 2E8 reservada nesta máquina "
                                               "(objeto Global\\lumicador-porta-2e8)"))
                 && !refused.contains(QStringLiteral("Lumicador")),
             qPrintable(refused));
    QCOMPARE(lock.holder(), 0);
    QCOMPARE(lock.take(0x2E8), QString());
}

QTEST_GUILESS_MAIN(TestMachinePort)
#include "tst_machineport_win.moc"
