#include "catalogo/importacao/catalogreplace.h"

#include "base/keptfolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Importer", text);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A regular file with no other name: not a link, nor another name of some
// other file, put in its place.
bool plainFile(const struct stat &info)
{
    return S_ISREG(info.st_mode) && info.st_nlink == 1;
}

constexpr mode_t keptCatalogMode = 0640; // its owner and group only

QString swappedMessage(const QString &path)
{
    return tr("%1 foi trocado por outro arquivo ou por um link durante a importação (alguém mais pode gravar "
              "nessa pasta?)")
        .arg(path);
}

} // namespace

// As root, only where nobody else can put a link or a file in the new
// catalogue's place: the folder of the path given and of the file behind it.
// Never over a file another user put there, nor beside what SQLite would take
// as part of the new catalogue.
QString folderProblemFor(const QString &given, const QString &target)
{
    const bool root = ::geteuid() == 0;
    for (const QString &file : {given, target}) {
        const QString folder = QFileInfo(file).absolutePath();
        if (root && !KeptFolder(folder).othersMayWrite().isEmpty())
            return tr("como root, o catálogo só é gravado numa pasta que só o root pode alterar, e outro usuário "
                      "pode gravar em %1: importe como o usuário dono dela (sudo -u), ou deixe-a só para o root "
                      "(chown root e chmod go-w)")
                .arg(folder);
    }
    const KeptFolder folder = KeptFolder::of(target);
    const QString name = QFileInfo(target).fileName();
    // Root may replace the store user's file; its new one is never the other user's.
    if (const KeptFolder::Entry old = folder.entry(name); !root && old.state == KeptFolder::State::Refused)
        return tr("%1; o Lumicador não usa esse catálogo: remova-o como root (sudo rm %2) e importe de novo")
            .arg(old.reason, target);
    return folder.sqliteCompanionProblem(name);
}

// On the open file, never again by its name: the new file gets the old one's
// owner and group (so that whoever read the catalogue still can), readable by
// them only, and is made durable. As root, an old file in a folder others
// may add files to, of a user who does not own the folder (another member of
// a group sharing it may have put it there), does not hand its owner the new
// one: that stays root's.
QString keepAccess(const QString &path, const QString &target)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat mine
    { };
    if (fd < 0 || ::fstat(fd, &mine) != 0 || !plainFile(mine) || mine.st_uid != ::geteuid()) {
        if (fd >= 0)
            ::close(fd);
        return swappedMessage(path);
    }
    struct stat old
    {
    }, folder{};
    QString error;
    const bool hasOld = ::lstat(QFile::encodeName(target).constData(), &old) == 0;
    if (hasOld && !S_ISREG(old.st_mode))
        error = swappedMessage(target);
    else if (hasOld && ::stat(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), &folder) != 0)
        error = systemError();
    if (error.isEmpty() && hasOld) {
        const bool othersCreateThere = (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        const bool mayBePlanted = othersCreateThere && old.st_uid != folder.st_uid;
        const uid_t owner = ::geteuid() == 0 && mayBePlanted ? 0 : old.st_uid;
        if (::fchown(fd, owner, old.st_gid) != 0)
            error = tr("o novo catálogo não pôde ficar com o dono e o grupo do atual (%1:%2): importe como esse "
                       "usuário, ou como root")
                        .arg(old.st_uid)
                        .arg(old.st_gid);
    }
    if (error.isEmpty() && ::fchmod(fd, keptCatalogMode) != 0)
        error = systemError();
    if (error.isEmpty() && ::fsync(fd) != 0)
        error = systemError();
    ::close(fd);
    return error;
}

// A rename over the old file within their folder, held open: the program's
// open catalogue keeps reading the old one until its next lookup sees the
// new file. Both are looked at again just before: a link put in either place
// since is refused.
QString replaceCatalogFile(const QString &path, const QString &target)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const QByteArray from = QFile::encodeName(QFileInfo(path).fileName());
    const QByteArray to = QFile::encodeName(QFileInfo(target).fileName());
    struct stat mine
    {
    }, old{};
    QString error;
    if (folder < 0)
        error = systemError();
    else if (::fstatat(folder, from.constData(), &mine, AT_SYMLINK_NOFOLLOW) != 0 || !plainFile(mine))
        error = swappedMessage(path);
    else if (::fstatat(folder, to.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(old.st_mode))
        error = swappedMessage(target);
    else if (::renameat(folder, from.constData(), folder, to.constData()) != 0)
        error = systemError();
    if (folder >= 0)
        ::close(folder);
    return error.isEmpty() ? QString() : tr("não foi possível pôr o novo catálogo em %1: %2").arg(target, error);
}
