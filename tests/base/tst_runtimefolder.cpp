/*
 * Checks where RuntimeFolder::find puts the private folder and when it refuses one. Each test
 * starts from a fresh temporary folder named by TMPDIR and no XDG_RUNTIME_DIR, then prepares what
 * find should meet and looks at the path or the error it returns. A private session folder is
 * taken; otherwise a folder under TMPDIR is created or, if found, used only when private.
 */
#include "base/runtimefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// The private folder for sockets and locks, when the session has no runtime
// folder of its own: created for this user only, refused when someone else
// could have prepared it.
class TestRuntimeFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void createdPrivateWhenMissing();
    void foundFolderIsRefusedUnlessPrivate_data();
    void foundFolderIsRefusedUnlessPrivate();
    void sessionRuntimeFolderIsUsedOnlyWhenPrivate();

private:
    QString ownFolder() const;

    std::unique_ptr<QTemporaryDir> temp;
};

// Qt Test calls this before each test function and each row of its data, so nothing prepared for
// one row is met by the next.
void TestRuntimeFolder::init()
{
    temp.reset();
    // QTemporaryDir creates its folder under TMPDIR, which still names the folder just deleted;
    // left set, the next folder could not be created.
    qunsetenv("TMPDIR");
    temp = std::make_unique<QTemporaryDir>();
    qputenv("TMPDIR", temp->path().toLocal8Bit());
    qunsetenv("XDG_RUNTIME_DIR");
}

QString TestRuntimeFolder::ownFolder() const
{
    // The user's number is part of the name, so this must stay the same as the name find builds.
    return temp->filePath(QStringLiteral("lumicador-%1").arg(::getuid()));
}

void TestRuntimeFolder::createdPrivateWhenMissing()
{
    const RuntimeFolder folder = RuntimeFolder::find();
    QCOMPARE(folder.error, QString());
    QCOMPARE(folder.path, ownFolder());
    // The mask keeps the owner, user, group and other bits. Qt reports the owner's rights a second
    // time as the user's, as this process owns the folder; the group and others must have none.
    QCOMPARE(QFileInfo(folder.path).permissions() & 0x7777,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                 | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    QCOMPARE(RuntimeFolder::find().path, folder.path); // found again as it is
}

void TestRuntimeFolder::foundFolderIsRefusedUnlessPrivate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("complaint");
    QTest::newRow("open to others") << "mode 755" << "permissões 755";
    QTest::newRow("a link to a folder") << "link" << "não é uma pasta";
    QTest::newRow("a file") << "file" << "não é uma pasta";
    QTest::newRow("another user's") << "other user" << "pertence a outro usuário";
}

void TestRuntimeFolder::foundFolderIsRefusedUnlessPrivate()
{
    QFETCH(QString, kind);
    QFETCH(QString, complaint);
    const QByteArray path = QFile::encodeName(ownFolder());
    if (kind == u"mode 755") {
        QCOMPARE(::mkdir(path.constData(), 0755), 0);
        // The umask cuts the mode given to mkdir, 0755 to 0700 under 077, so chmod sets it
        // whatever the umask.
        QCOMPARE(::chmod(path.constData(), 0755), 0);
    } else if (kind == u"link") {
        QVERIFY(QDir().mkdir(temp->filePath(QStringLiteral("elsewhere"))));
        QVERIFY(QFile::link(temp->filePath(QStringLiteral("elsewhere")), ownFolder()));
    } else if (kind == u"file") {
        QFile file(ownFolder());
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        if (::getuid() != 0)
            QSKIP("only root can give a folder to another user");
        QCOMPARE(::mkdir(path.constData(), 0700), 0);
        QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
    }

    const RuntimeFolder folder = RuntimeFolder::find();
    QVERIFY(folder.path.isEmpty());
    QVERIFY2(folder.error.contains(ownFolder()) && folder.error.contains(complaint), qPrintable(folder.error));
    QVERIFY(QFileInfo(ownFolder()).exists() || QFileInfo(ownFolder()).isSymLink()); // left as found
}

void TestRuntimeFolder::sessionRuntimeFolderIsUsedOnlyWhenPrivate()
{
    const QString session = temp->filePath(QStringLiteral("run-user"));
    QVERIFY(QDir().mkdir(session));
    QVERIFY(QFile::setPermissions(session, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", session.toLocal8Bit());
    QCOMPARE(RuntimeFolder::find().path, session);

    QVERIFY(QFile::setPermissions(session, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                               | QFileDevice::ReadOther | QFileDevice::WriteOther
                                               | QFileDevice::ExeOther));
    // A session folder open to others does not fail the search: find falls back to the folder
    // under TMPDIR.
    QCOMPARE(RuntimeFolder::find().path, ownFolder());
}

QTEST_GUILESS_MAIN(TestRuntimeFolder)
#include "tst_runtimefolder.moc"
