#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

// The one way the programs open the files they keep: a catalogue, its local
// copy and the copy's stamp, the importer's new files, the head office's
// report spool, the log. The folder is opened and looked at once; each file in
// it is then opened by its name in that folder, never through a link, and is
// trusted only when nobody but this program's user or root (on Windows, the
// administrators and the system) made it and nobody else can change it.
//
// A folder shared by the store's users as a group, with the sticky bit that
// keeps each from renaming or removing another's files (as the package makes
// /var/lib/lumicador), is fine: what another member puts there is theirs, and
// is refused by name. Platform code: keptfolder_unix.cpp, keptfolder_win.cpp.
class KeptFolder
{
public:
    explicit KeptFolder(const QString &path);
    ~KeptFolder();
    KeptFolder(const KeptFolder &) = delete;
    KeptFolder &operator=(const KeptFolder &) = delete;

    // The folder of the file at `filePath`.
    static KeptFolder of(const QString &filePath);

    QString path() const { return m_path; }
    // Why the folder could not be opened (missing, closed to this user), or empty.
    QString openProblem() const { return m_openProblem; }
    // Why another user could put something in the place of a file written
    // here: the folder is theirs, or they may write in it (a group sharing it
    // with the sticky bit aside). Words that follow "the folder ...: ", or
    // empty when nobody but this program's user and root can.
    QString othersMayWrite() const;
    // Why this user may not add files to the folder, with what mends it (the
    // folder's group lost its right to write, this user is not in the group,
    // a folder of root's own group); empty when they may.
    QString thisUserMayNotWrite() const;

    enum class State { Absent, Trusted, Refused };
    struct Entry
    {
        State state = State::Absent;
        QString reason; // with Refused: why, naming the file, for a person to read
    };
    // The file `name` in the folder as it is now: a link, anything but a plain
    // file, another user's file, or one others may change is refused.
    Entry entry(const QString &name) const;

    // The whole of `name`, at most `maxBytes` of it; none when it is absent
    // (`why` empty), refused or larger (`why` says so).
    std::optional<QByteArray> read(const QString &name, qint64 maxBytes, QString &why) const;

    // Puts `bytes` in `name` whole or not at all: a new file in the folder,
    // readable by this user and the folder's group only, made durable, then
    // renamed over the old one, which stays as it was if anything fails. Empty,
    // or why not.
    QString write(const QString &name, const QByteArray &bytes) const;

    // Opens `name` into `file` to add lines at its end, creating it readable
    // by this user and the folder's group only. Empty, or why not.
    QString openToAppend(const QString &name, QFile &file) const;

    // What SQLite would take from beside the database `name`: a journal,
    // write-ahead log or shared-memory file made by someone other than the
    // database's owner (a hot journal is rolled into the database at its
    // next write, and breaks every read-only open). Empty when there is none.
    QString sqliteCompanionProblem(const QString &name) const;

private:
    QString filePath(const QString &name) const;

    QString m_path;
    QString m_openProblem;
    qintptr m_handle = -1;
};
