#pragma once

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

// A folder the store's users share, as the package makes /var/lib/lumicador:
// root's, of the store's group, which every member may add files to, with the
// sticky bit that keeps each from renaming or removing another's files. Only
// root (the test suite) can make it and give files to other users.
struct StoreFolder
{
    static constexpr uid_t Member = 4242;    // another member of the group
    static constexpr uid_t StoreUser = 4243; // the user the store's programs run as
    static constexpr gid_t Group = 4244;     // the store's group

    QTemporaryDir folder;

    static bool canBeMade() { return ::geteuid() == 0; }

    bool share() const
    {
        const QByteArray path = QFile::encodeName(folder.path());
        return ::chown(path.constData(), 0, Group) == 0 && ::chmod(path.constData(), 03775) == 0;
    }

    QString filePath(const QString &name) const { return folder.filePath(name); }

    // Writes `name` as `owner` would have: their file, of the group, readable by it.
    bool plant(const QString &name, uid_t owner, const QByteArray &contents = "planted") const
    {
        QFile file(filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
            return false;
        file.close();
        return giveTo(name, owner);
    }

    // A symbolic link at `name` to `target`, made by `owner`.
    bool plantLink(const QString &name, const QString &target, uid_t owner) const
    {
        const QByteArray path = QFile::encodeName(filePath(name));
        return QFile::link(target, filePath(name)) && ::lchown(path.constData(), owner, Group) == 0;
    }

    bool giveTo(const QString &name, uid_t owner, mode_t mode = 0644) const
    {
        const QByteArray path = QFile::encodeName(filePath(name));
        return ::chown(path.constData(), owner, Group) == 0 && ::chmod(path.constData(), mode) == 0;
    }
};
