// A port is one program's on the whole machine: another user's session (its own
// private folder) is refused it, told whose session holds it, until it is given up.

#include "link/portlock.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

class TestPortLock : public QObject
{
    Q_OBJECT

private slots:
    void anotherSessionIsRefusedThePort();
};

void TestPortLock::anotherSessionIsRefusedThePort()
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
    QVERIFY2(refused.startsWith(QStringLiteral("A porta 378 já é atendida por outro Lumicador nesta máquina, na sessão de "))
                 && refused.contains(QString::fromWCharArray(user)),
             qPrintable(refused));
    QCOMPARE(second.take(0x3BC), QString()); // another port is free
    first.release();
    QCOMPARE(second.take(0x378), QString());
    qputenv("LOCALAPPDATA", ownFolder);
}

QTEST_GUILESS_MAIN(TestPortLock)
#include "tst_portlock.moc"
