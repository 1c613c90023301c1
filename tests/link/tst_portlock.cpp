// A port held by another program of this user: the holder is named only when
// the number in its lock file is known to be its own, never a number an ended
// program left there or one the system has since given to a later process.

#include "base/lockedfile.h"
#include "base/runtimefolder.h"
#include "link/portlock.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

class TestPortLock : public QObject
{
    Q_OBJECT

private slots:
    void theHolderIsNamedOnlyWhenKnown_data();
    void theHolderIsNamedOnlyWhenKnown();
};

namespace {

// A process number that no process has now: a child's, once it has ended.
qint64 endedProcess()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-functions")});
    if (!child.waitForStarted())
        return 0;
    const qint64 number = child.processId();
    child.waitForFinished();
    return number;
}

} // namespace

void TestPortLock::theHolderIsNamedOnlyWhenKnown_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("writtenSecondsAgo");
    QTest::addColumn<bool>("named");
    const QByteArray own = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    QTest::newRow("the holder's own number") << own << 0 << true;
    QTest::newRow("the number of a program that ended") << QByteArray::number(endedProcess()) + '\n' << 0 << false;
    QTest::newRow("a number written before its process started") << own << 24 * 3600 << false;
    QTest::newRow("no number") << QByteArray() << 0 << false;
}

void TestPortLock::theHolderIsNamedOnlyWhenKnown()
{
    QFETCH(QByteArray, content);
    QFETCH(int, writtenSecondsAgo);
    QFETCH(bool, named);
    const QString path = RuntimeFolder::find().path + QStringLiteral("/lumicador-porta-2e8.lock");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-writtenSecondsAgo),
                             QFileDevice::FileModificationTime));
    file.close();

    LockedFile other; // a program holding the port's lock, leaving its content alone
    QCOMPARE(other.lock(path, LockedFile::Mark::Untouched), LockedFile::Result::Locked);
    PortLock lock;
    const QString refused = lock.take(0x2E8);
    if (named) {
        QCOMPARE(lock.holder(), QCoreApplication::applicationPid());
        QVERIFY2(refused.contains(QStringLiteral("já é atendida por outro Lumicador (processo %1)")
                                      .arg(QCoreApplication::applicationPid())),
                 qPrintable(refused));
    } else {
        QCOMPARE(lock.holder(), 0);
        QVERIFY2(refused.startsWith(QStringLiteral("Outro programa mantém a porta 2E8 (a trava "))
                     && !refused.contains(QStringLiteral("processo")),
                 qPrintable(refused));
    }
    other.unlock();
    QCOMPARE(lock.take(0x2E8), QString());
}

QTEST_GUILESS_MAIN(TestPortLock)
#include "tst_portlock.moc"
