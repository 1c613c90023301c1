/*
 * Builds temporary folder trees with chosen permissions, plants copies of a loadable library in
 * them and checks which ones UlmexLpt::load() accepts. Each driver is handed its candidate paths
 * explicitly, and the outcome is read from the return value, the error text and the process's own
 * memory map. Other users are represented by mode bits alone, so one account can run every case.
 */
#include "link/ulmexlpt.h"
#include "harness/recorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <atomic>

#include <sys/stat.h>

// Where the driver library is looked for, and what is never loaded.
class TestUlmexLpt : public QObject
{
    Q_OBJECT

private slots:
    void loadsOnlyWhatNoOtherUserCouldPlace_data();
    void loadsOnlyWhatNoOtherUserCouldPlace();
    void libraryPlantedBesideACopiedProgramIsNeverLoaded();
    void linkIsFollowedAsItIsChecked_data();
    void linkIsFollowedAsItIsChecked();

private:
    static void makeFolder(const QString &path, int mode);
    static void plantDriver(const QString &path, int mode = 0644);
    static bool isMapped(const QString &path);
};

// mkpath also creates missing parents, but the mode is set on the last folder only; parents keep
// what the umask gave them until a call of their own. chmod ignores the umask, so 0777 and 01777
// come out exactly.
void TestUlmexLpt::makeFolder(const QString &path, int mode)
{
    QVERIFY(QDir().mkpath(path));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The folder must exist already, and QFile::copy never overwrites, so a path can be planted only
// once. The mode is set afterwards because the copy takes over the source's permissions.
void TestUlmexLpt::plantDriver(const QString &path, int mode)
{
    QVERIFY(QFile::copy(Recorder::besideTests(), path));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The kernel lists mapped files by their resolved names, so a library reached through a link
// appears as its target. Also false when the maps cannot be opened.
bool TestUlmexLpt::isMapped(const QString &path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFile::encodeName(path));
}

void TestUlmexLpt::loadsOnlyWhatNoOtherUserCouldPlace_data()
{
    QTest::addColumn<int>("outerMode");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<QString>("blamed"); // empty: loaded

    QTest::newRow("private folders") << 0755 << 0755 << 0644 << "";
    // The sticky bit keeps others from renaming or removing a folder they do not own, so bin stays
    // in place.
    QTest::newRow("shared parent with the sticky bit, as /tmp") << 01777 << 0755 << 0755 << "";
    QTest::newRow("parent writable by others") << 0777 << 0755 << 0644 << "outer";
    QTest::newRow("program folder writable by others") << 0755 << 0777 << 0644 << "outer/bin";
    // The sticky bit does not help here: others could still create a new file beside the driver.
    QTest::newRow("program folder shared with the sticky bit") << 0755 << 01777 << 0644 << "outer/bin";
    QTest::newRow("file writable by others") << 0755 << 0755 << 0666 << "outer/bin/libUlmexLpt.so";
    QTest::newRow("file writable by its group") << 0755 << 0755 << 0664 << "outer/bin/libUlmexLpt.so";
}

void TestUlmexLpt::loadsOnlyWhatNoOtherUserCouldPlace()
{
    QFETCH(int, outerMode);
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(QString, blamed);

    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("outer/bin"));
    const QString library = folder + QStringLiteral("/libUlmexLpt.so");
    makeFolder(folder, folderMode);
    makeFolder(root.filePath(QStringLiteral("outer")), outerMode);
    plantDriver(library, fileMode);

    UlmexLpt driver({library});
    QCOMPARE(driver.load(), blamed.isEmpty());
    QCOMPARE(isMapped(library), blamed.isEmpty());
    if (!blamed.isEmpty()) {
        const QString message = driver.errorString();
        // The words after the path tell the culprits apart: "outer pode ser alterado" does not
        // match a message blaming outer/bin.
        QVERIFY2(message.contains(library + QStringLiteral(": ignorado"))
                     && message.contains(root.filePath(blamed) + QStringLiteral(" pode ser alterado")),
                 qPrintable(message));
    }
}

// A program copied to a folder under a parent anyone can write: the places it
// searches are its own folder and fixed ones, never one relative to it.
void TestUlmexLpt::libraryPlantedBesideACopiedProgramIsNeverLoaded()
{
    QTemporaryDir root;
    const QString shared = root.filePath(QStringLiteral("shared"));
    makeFolder(shared + QStringLiteral("/bin"), 0755);
    QStringList planted;
    for (const QString &folder : {QStringLiteral("/lib/lumicador"), QStringLiteral("/lib/x86_64-linux-gnu/lumicador"),
                                  QStringLiteral("/lib64/lumicador")}) {
        makeFolder(shared + folder, 0777);
        planted << shared + folder + QStringLiteral("/libUlmexLpt.so");
        plantDriver(planted.last());
    }
    // Even in the program's own folder: another user could have swapped the folder.
    planted << shared + QStringLiteral("/bin/libUlmexLpt.so");
    plantDriver(planted.last());
    // Only changes the mode of the existing folder. bin itself stays 0755, so the refusal below
    // can come only from its parent.
    makeFolder(shared, 0777);

    const QStringList candidates = UlmexLpt::defaultCandidates(shared + QStringLiteral("/bin"));
    QCOMPARE(candidates.first(), shared + QStringLiteral("/bin/libUlmexLpt.so"));
    // A place derived from the program's folder, such as shared/bin/../lib/lumicador, would also
    // contain the root's path and raise the count to 2.
    QVERIFY2(candidates.filter(root.path()).size() == 1, qPrintable(candidates.join(u' ')));
    QVERIFY(QDir::isAbsolutePath(candidates[1]));

    // The program's own folder alone: the fixed places are the system's, where
    // an installed stand-in may be.
    UlmexLpt driver({candidates.first()});
    QVERIFY(!driver.load());
    for (const QString &path : planted)
        QVERIFY2(!isMapped(path), qPrintable(path));
    QVERIFY2(driver.errorString().contains(shared + QStringLiteral(" pode ser alterado")),
             qPrintable(driver.errorString()));
}

// A link on the driver's path, flipped by another user between their own
// library and a trusted one as fast as they can: the program loads what it
// checked, and a link that others can flip is refused however it points.
void TestUlmexLpt::linkIsFollowedAsItIsChecked_data()
{
    QTest::addColumn<int>("linkFolderMode");
    QTest::addColumn<bool>("flipped");
    QTest::newRow("link in a private folder") << 0755 << false;
    QTest::newRow("link in a folder others can write, flipped") << 0777 << true;
    // The flipper runs as the link's owner, so the sticky bit does not stop its renames.
    QTest::newRow("link in a shared folder with the sticky bit, flipped") << 01777 << true;
}

void TestUlmexLpt::linkIsFollowedAsItIsChecked()
{
    QFETCH(int, linkFolderMode);
    QFETCH(bool, flipped);

    QTemporaryDir root;
    const QString trusted = root.filePath(QStringLiteral("proprio/libUlmexLpt.so"));
    const QString planted = root.filePath(QStringLiteral("alheio/libUlmexLpt.so"));
    const QString link = root.filePath(QStringLiteral("atalho/libUlmexLpt.so"));
    makeFolder(root.filePath(QStringLiteral("proprio")), 0755);
    makeFolder(root.filePath(QStringLiteral("alheio")), 0777);
    makeFolder(root.filePath(QStringLiteral("atalho")), linkFolderMode);
    plantDriver(trusted);
    plantDriver(planted);
    QVERIFY(QFile::link(trusted, link));

    std::atomic<bool> stop = false;
    std::unique_ptr<QThread> flipper(QThread::create([&] {
        const QByteArray next = QFile::encodeName(link + QStringLiteral(".novo"));
        // The new link is made under a spare name and renamed over the old one, which is atomic:
        // the driver's path never goes missing between flips.
        for (bool toPlanted = true; !stop; toPlanted = !toPlanted) {
            ::unlink(next.constData());
            if (::symlink(QFile::encodeName(toPlanted ? planted : trusted).constData(), next.constData()) == 0)
                ::rename(next.constData(), QFile::encodeName(link).constData());
        }
    }));
    // A failed check returns early, and destroying a running QThread aborts the program. Declared
    // after the thread and the flag, this guard runs before either is destroyed; wait() returns at
    // once if the thread never started.
    const auto stopFlipping = qScopeGuard([&] {
        stop = true;
        flipper->wait();
    });
    if (flipped)
        flipper->start();
    // Repeated because a race between check and load would show only on some attempts; the flipped
    // rows must be refused all 30 times.
    for (int attempt = 0; attempt < 30; ++attempt) {
        UlmexLpt driver({link});
        const bool loaded = driver.load();
        QCOMPARE(loaded, !flipped);
        if (loaded)
            QCOMPARE(driver.fileName(), QFileInfo(trusted).canonicalFilePath());
        else
            QVERIFY2(driver.errorString().contains(link + QStringLiteral(": ignorado, pois ")
                                                   + root.filePath(QStringLiteral("atalho"))),
                     qPrintable(driver.errorString()));
    }
    // Asks for the target's path, since the link's own name would not appear in the maps.
    QVERIFY(!isMapped(planted));
}

QTEST_MAIN(TestUlmexLpt)
#include "tst_ulmexlpt.moc"
