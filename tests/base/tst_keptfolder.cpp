/*
 * Exercises KeptFolder on a real shared folder holding other users' files, links, a FIFO and
 * unusual modes, and checks both its answers and what is left on disk. Arranging such ownership
 * takes root, so init() skips the tests where StoreFolder cannot be made and otherwise puts a
 * fresh shared folder in `store`. A test plants entries there, makes a KeptFolder on the same path
 * and calls it. Where a call returns a plain string, empty means success or nothing to report, and
 * any text is the reason. The last test asks from a forked child, since the question is about an
 * unprivileged user.
 */
#include "base/keptfolder.h"
#include "harness/storefolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <memory>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>

// The files kept beside a catalogue, in a folder the store's users share:
// what another member put there is refused by name, a link is never followed,
// a file is replaced whole or not at all, and only its owner and group read it.
class TestKeptFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void entriesAsAnotherMemberLeftThem_data();
    void entriesAsAnotherMemberLeftThem();
    void writingNeverFollowsALink_data();
    void writingNeverFollowsALink();
    void aFailedWriteKeepsTheOldFile();
    void newFilesAreTheirOwnersAndGroupsOnly();
    void readingIsBounded();
    void appendingRefusesWhatItCannotTrust();
    void journalsBesideADatabase_data();
    void journalsBesideADatabase();
    void aFolderOthersMayWriteIsSaid_data();
    void aFolderOthersMayWriteIsSaid();
    void whyTheStoreUserMayNotWrite_data();
    void whyTheStoreUserMayNotWrite();

private:
    static mode_t modeOf(const QString &path);
    std::unique_ptr<StoreFolder> store;
};

void TestKeptFolder::init()
{
    // Qt Test runs init() before each row, and a skip here also skips the row, so the test bodies
    // can rely on `store` being set.
    if (!StoreFolder::canBeMade())
        QSKIP("only root can make a folder a group shares and give files to other users");
    store = std::make_unique<StoreFolder>();
    QVERIFY(store->share());
}

mode_t TestKeptFolder::modeOf(const QString &path)
{
    // lstat() describes a link itself and not its target. The mask drops the file type and keeps
    // the permission and special bits; a missing file gives 0, which matches none of the expected
    // modes.
    struct stat info{};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

void TestKeptFolder::entriesAsAnotherMemberLeftThem_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("refusal"); // empty: trusted, or absent for "none"
    QTest::newRow("none") << "none" << "";
    QTest::newRow("this user's") << "own" << "";
    QTest::newRow("another member's") << "member" << "pertence a outro usuário (uid 4242)";
    QTest::newRow("this user's, its group may write") << "group writable" << "pode ser alterado por outros usuários";
    // The link's target belongs to this user and would be accepted under its own name, so the link
    // alone is the cause of the refusal.
    QTest::newRow("a link to this user's file") << "link" << "é um link";
    QTest::newRow("a FIFO") << "fifo" << "não é um arquivo comum";
    QTest::newRow("a folder") << "folder" << "não é um arquivo comum";
}

void TestKeptFolder::entriesAsAnotherMemberLeftThem()
{
    QFETCH(QString, kind);
    QFETCH(QString, refusal);
    const QString name = QStringLiteral("copia.db");
    const QByteArray path = QFile::encodeName(store->filePath(name));
    if (kind == u"own")
        QVERIFY(store->plant(name, ::geteuid()));
    else if (kind == u"member")
        QVERIFY(store->plant(name, StoreFolder::Member));
    else if (kind == u"group writable")
        QVERIFY(store->plant(name, ::geteuid()) && store->giveTo(name, ::geteuid(), 0664));
    else if (kind == u"link")
        QVERIFY(store->plant(QStringLiteral("meu"), ::geteuid()) && store->plantLink(name, QStringLiteral("meu"), ::geteuid()));
    else if (kind == u"fifo")
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    else if (kind == u"folder")
        QCOMPARE(::mkdir(path.constData(), 0700), 0);

    const KeptFolder folder(store->folder.path());
    const KeptFolder::Entry entry = folder.entry(name);
    QString why;
    // read() must come to the same verdict as entry(): content when trusted, the same reason when
    // refused. An absent file gives no content but leaves `why` empty, which is how a caller tells
    // it from a refusal.
    const std::optional<QByteArray> read = folder.read(name, 4096, why);
    if (kind == u"none") {
        QCOMPARE(entry.state, KeptFolder::State::Absent);
        QVERIFY(!read && why.isEmpty());
    } else if (refusal.isEmpty()) {
        QCOMPARE(entry.state, KeptFolder::State::Trusted);
        QCOMPARE(read.value_or(QByteArray()), QByteArray("planted"));
    } else {
        QCOMPARE(entry.state, KeptFolder::State::Refused);
        QVERIFY2(entry.reason.contains(QString::fromUtf8(path)) && entry.reason.contains(refusal), qPrintable(entry.reason));
        QVERIFY(!read);
        QCOMPARE(why, entry.reason); // a FIFO is never opened: nothing waits for a writer
    }
}

// A link at a stamp's name, to a file of the store user's: the file stays as
// it was, whoever made the link.
void TestKeptFolder::writingNeverFollowsALink_data()
{
    QTest::addColumn<uid_t>("linkOwner");
    QTest::newRow("another member's link") << StoreFolder::Member;
    QTest::newRow("this user's own link") << ::geteuid();
}

void TestKeptFolder::writingNeverFollowsALink()
{
    QFETCH(uid_t, linkOwner);
    QTemporaryDir home;
    // The target lies in a folder of its own, outside the shared one, so a write that followed the
    // link would change a file the store has nothing to do with.
    const QString notes = home.filePath(QStringLiteral("notas.txt"));
    {
        // The inner block closes the file, so its text is on disk before the link is made and the
        // write is tried.
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("do usuário");
    }
    QVERIFY(store->plantLink(QStringLiteral("copia.db.versao"), notes, linkOwner));
    const QString said = KeptFolder(store->folder.path()).write(QStringLiteral("copia.db.versao"), "carimbo");
    QFile file(notes);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("do usuário"));
    QVERIFY2(said.contains(QStringLiteral("é um link")), qPrintable(said));
}

// A full disk (here: a file size limit) leaves the old file whole, and no new
// one behind.
void TestKeptFolder::aFailedWriteKeepsTheOldFile()
{
    const KeptFolder folder(store->folder.path());
    QCOMPARE(folder.write(QStringLiteral("relatorio-rede.json"), "antigo"), QString());
    struct rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Just the soft limit is lowered, so it can be raised again afterwards. The old content fits
    // within 4096 bytes, while the 8192 bytes written below cross the limit partway.
    small.rlim_cur = 4096;
    // Crossing the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error that KeptFolder can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString said = folder.write(QStringLiteral("relatorio-rede.json"), QByteArray(8192, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and signal are restored before anything is judged: a failed check returns at once and
    // would leave the later tests under the small limit.
    std::signal(SIGXFSZ, previous);
    QVERIFY2(said.contains(QStringLiteral("não foi possível gravar")), qPrintable(said));
    QString why;
    QCOMPARE(folder.read(QStringLiteral("relatorio-rede.json"), 4096, why).value_or(QByteArray()), QByteArray("antigo"));
    // Hidden files are listed too, so a temporary file left behind under a dotted name would also
    // fail the test.
    QCOMPARE(QDir(store->folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"relatorio-rede.json"});
}

void TestKeptFolder::newFilesAreTheirOwnersAndGroupsOnly()
{
    const KeptFolder folder(store->folder.path());
    QCOMPARE(folder.write(QStringLiteral("copia.db.versao"), "1\n"), QString());
    // 0640 lets the owner read and write and the group read, with nothing for others. The log
    // opened for appending must get the same mode.
    QCOMPARE(modeOf(store->filePath(QStringLiteral("copia.db.versao"))), mode_t(0640));
    QFile log;
    QCOMPARE(folder.openToAppend(QStringLiteral("lumicador.log"), log), QString());
    QCOMPARE(modeOf(store->filePath(QStringLiteral("lumicador.log"))), mode_t(0640));
}

void TestKeptFolder::readingIsBounded()
{
    const KeptFolder folder(store->folder.path());
    QCOMPARE(folder.write(QStringLiteral("grande.json"), QByteArray(10000, 'x')), QString());
    QString why;
    // The bound is inclusive: 10000 bytes are refused at 9999 and returned whole at 10000. A file
    // over the bound gives no content at all, not its first part.
    QVERIFY(!folder.read(QStringLiteral("grande.json"), 9999, why));
    QVERIFY2(why.contains(QStringLiteral("10000 bytes")), qPrintable(why));
    QCOMPARE(folder.read(QStringLiteral("grande.json"), 10000, why)->size(), 10000);
}

void TestKeptFolder::appendingRefusesWhatItCannotTrust()
{
    QTemporaryDir home;
    // The link points to a file that does not exist. Opening it for appending would create that
    // file through the link, which is why its absence is checked below.
    QVERIFY(store->plantLink(QStringLiteral("um.log"), home.filePath(QStringLiteral("alvo")), ::geteuid()));
    QVERIFY(store->plant(QStringLiteral("outro.log"), StoreFolder::Member));
    const KeptFolder folder(store->folder.path());
    QFile log;
    QVERIFY(folder.openToAppend(QStringLiteral("um.log"), log).contains(QStringLiteral("é um link")));
    QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("alvo"))));
    QVERIFY(folder.openToAppend(QStringLiteral("outro.log"), log).contains(QStringLiteral("pertence a outro usuário")));
    QVERIFY(!log.isOpen());
}

// SQLite takes a hot journal beside a database as a transaction to roll back:
// one another member made is refused and named.
void TestKeptFolder::journalsBesideADatabase_data()
{
    QTest::addColumn<QString>("companion");
    QTest::addColumn<uid_t>("owner");
    QTest::addColumn<bool>("refused");
    QTest::newRow("none") << "" << ::geteuid() << false;
    QTest::newRow("the database owner's journal") << "produtos.db-journal" << ::geteuid() << false;
    QTest::newRow("another member's journal") << "produtos.db-journal" << StoreFolder::Member << true;
    QTest::newRow("another member's write-ahead log") << "produtos.db-wal" << StoreFolder::Member << true;
    QTest::newRow("another member's shared memory") << "produtos.db-shm" << StoreFolder::Member << true;
}

void TestKeptFolder::journalsBesideADatabase()
{
    QFETCH(QString, companion);
    QFETCH(uid_t, owner);
    QFETCH(bool, refused);
    QVERIFY(store->plant(QStringLiteral("produtos.db"), ::geteuid()));
    if (!companion.isEmpty())
        QVERIFY(store->plant(companion, owner));
    // The call gets the database's name, and SQLite forms the companions' names by adding a suffix
    // to it. The database itself belongs to this user in each row, so a refusal comes from the
    // companion.
    const QString said = KeptFolder(store->folder.path()).sqliteCompanionProblem(QStringLiteral("produtos.db"));
    if (refused)
        QVERIFY2(said.contains(store->filePath(companion)) && said.contains(QStringLiteral("uid 4242")), qPrintable(said));
    else
        QCOMPARE(said, QString());
}

void TestKeptFolder::aFolderOthersMayWriteIsSaid_data()
{
    QTest::addColumn<uint>("mode");
    QTest::addColumn<uid_t>("owner");
    QTest::addColumn<QString>("said");
    // 03775 is set-group-ID (02000) plus sticky (01000) plus 0775. The sticky bit keeps group
    // members from deleting or renaming each other's files, so the next row, 02775, is reported
    // for lacking it. 01777 is reported despite it, as users outside the group may write too.
    QTest::newRow("the store's group shares it, sticky") << 03775u << uid_t(0) << "";
    QTest::newRow("its group writes it, not sticky") << 02775u << uid_t(0) << "outros usuários podem gravar nela";
    QTest::newRow("anyone writes it, sticky") << 01777u << uid_t(0) << "outros usuários podem gravar nela";
    QTest::newRow("another user's") << 0700u << StoreFolder::Member << "ela pertence a outro usuário (uid 4242)";
}

void TestKeptFolder::aFolderOthersMayWriteIsSaid()
{
    QFETCH(uint, mode);
    QFETCH(uid_t, owner);
    QFETCH(QString, said);
    const QByteArray path = QFile::encodeName(store->folder.path());
    QCOMPARE(::chown(path.constData(), owner, StoreFolder::Group), 0);
    // The mode is set after the owner, because a change of owner may clear the set-group-ID bit.
    QCOMPARE(::chmod(path.constData(), mode), 0);
    QCOMPARE(KeptFolder(store->folder.path()).othersMayWrite(), said);
}

// As the store's user would see it: a child process of that user's.
void TestKeptFolder::whyTheStoreUserMayNotWrite_data()
{
    QTest::addColumn<uint>("mode");
    QTest::addColumn<gid_t>("folderGroup");
    QTest::addColumn<bool>("inGroup");
    QTest::addColumn<QString>("said"); // empty: may write
    QTest::newRow("the store's group shares it") << 03775u << StoreFolder::Group << true << "";
    QTest::newRow("its group lost its right to write") << 01755u << StoreFolder::Group << true
                                                       << "está no grupo gid 4244 da pasta, mas o grupo não pode gravar";
    QTest::newRow("not in its group") << 03775u << StoreFolder::Group << false
                                      << "não está no grupo gid 4244 da pasta: sudo adduser USUÁRIO gid 4244";
    QTest::newRow("root's own group") << 0775u << gid_t(0) << false << "do grupo do root";
}

void TestKeptFolder::whyTheStoreUserMayNotWrite()
{
    QFETCH(uint, mode);
    QFETCH(gid_t, folderGroup);
    QFETCH(bool, inGroup);
    QFETCH(QString, said);
    const QByteArray path = QFile::encodeName(store->folder.path());
    QCOMPARE(::chown(path.constData(), 0, folderGroup), 0);
    QCOMPARE(::chmod(path.constData(), mode), 0);
    int channel[2];
    QCOMPARE(::pipe(channel), 0);
    // Giving up root cannot be undone in a process, so a child does it and the test process stays
    // root for the rows that follow. The child uses no Qt Test macros; it answers through the pipe
    // and its exit status.
    const pid_t child = ::fork();
    if (child == 0) {
        // The other group is one above the store's, 4245 against 4244, so that child has no claim
        // on the folder through its group.
        const gid_t group = inGroup ? StoreFolder::Group : StoreFolder::Group + 1;
        // The order matters: the supplementary groups inherited from root go first, then the
        // group, then the user, because after the user changes the process may no longer change
        // its groups.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(group, group, group) != 0
            || ::setresuid(StoreFolder::StoreUser, StoreFolder::StoreUser, StoreFolder::StoreUser) != 0)
            ::_exit(1);
        // The child leaves by _exit(), which skips the destructors and exit handlers it copied
        // from the parent. An empty answer writes 0 bytes, equal to its size, and so still counts
        // as success.
        const QByteArray why = KeptFolder(store->folder.path()).thisUserMayNotWrite().toUtf8();
        ::_exit(::write(channel[1], why.constData(), static_cast<size_t>(why.size())) == why.size() ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray why(4096, '\0');
    // The parent has closed its own writing end by now; otherwise this read would wait forever
    // when the child writes nothing. With the end closed, an empty answer arrives as 0 bytes.
    const ssize_t got = ::read(channel[0], why.data(), static_cast<size_t>(why.size()));
    ::close(channel[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // 0 means the child ended normally with status 0. Had it failed to change user, the status
    // would not be 0, so an empty answer cannot pass for "may write".
    QCOMPARE(status, 0);
    // `got` is -1 when the read fails; it is raised to 0 because left() with a negative length
    // would return the whole buffer.
    const QString answer = QString::fromUtf8(why.left(std::max<ssize_t>(got, 0)));
    QVERIFY2(said.isEmpty() ? answer.isEmpty() : answer.contains(said), qPrintable(answer));
}

// Makes a QCoreApplication and no graphical one, so these tests run without a display.
QTEST_GUILESS_MAIN(TestKeptFolder)
#include "tst_keptfolder.moc"
