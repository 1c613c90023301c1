#include "base/keptfolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

// The files kept beside a catalogue on Windows, where the folder's rules come
// from the installer: what a name alone can change is refused (something
// that is no plain file, a link where the system makes one), a file is
// replaced whole, and it is read no further than its bound.
class TestKeptFolderWin : public QObject
{
    Q_OBJECT

private slots:
    void noPlainFileIsRefused();
    void aLinkIsNeverFollowed();
    void writtenWholeAndReadBounded();

private:
    QTemporaryDir folder;
};

void TestKeptFolderWin::noPlainFileIsRefused()
{
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("copia.db")));
    const KeptFolder kept(folder.path());
    const KeptFolder::Entry entry = kept.entry(QStringLiteral("copia.db"));
    QCOMPARE(entry.state, KeptFolder::State::Refused);
    QVERIFY2(entry.reason.contains(QStringLiteral("não é um arquivo comum")), qPrintable(entry.reason));
    QVERIFY(!kept.write(QStringLiteral("copia.db"), "x").isEmpty());
    QCOMPARE(kept.entry(QStringLiteral("nada.db")).state, KeptFolder::State::Absent);
}

void TestKeptFolderWin::aLinkIsNeverFollowed()
{
    const QString target = folder.filePath(QStringLiteral("notas.txt"));
    QFile notes(target);
    QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("do usuário") > 0);
    notes.close();
    const QString link = folder.filePath(QStringLiteral("copia.db.versao"));
    // Wine's CreateSymbolicLinkW says it made the link and makes none.
    const bool made = ::CreateSymbolicLinkW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(link).utf16()),
                                            reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(target).utf16()),
                                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)
                      && ::GetFileAttributesW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(link).utf16()))
                             != INVALID_FILE_ATTRIBUTES;
    if (!made)
        QSKIP("this system makes no symbolic link for this user (under Wine: none at all)");
    const KeptFolder kept(folder.path());
    QCOMPARE(kept.entry(QStringLiteral("copia.db.versao")).state, KeptFolder::State::Refused);
    QVERIFY(!kept.write(QStringLiteral("copia.db.versao"), "carimbo").isEmpty());
    QVERIFY(notes.open(QIODevice::ReadOnly));
    QCOMPARE(notes.readAll(), QByteArray("do usuário"));
}

void TestKeptFolderWin::writtenWholeAndReadBounded()
{
    const KeptFolder kept(folder.path());
    QCOMPARE(kept.write(QStringLiteral("relatorio-rede.json"), QByteArray(10000, 'x')), QString());
    QString why;
    QVERIFY(!kept.read(QStringLiteral("relatorio-rede.json"), 9999, why));
    QVERIFY2(why.contains(QStringLiteral("10000 bytes")), qPrintable(why));
    QCOMPARE(kept.read(QStringLiteral("relatorio-rede.json"), 10000, why).value_or(QByteArray()).size(), 10000);
}

QTEST_GUILESS_MAIN(TestKeptFolderWin)
#include "tst_keptfolder_win.moc"
