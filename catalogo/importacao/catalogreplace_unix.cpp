#include "catalogo/importacao/catalogreplace.h"

#include "catalogo/copia/copyplace.h"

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

QString swappedMessage(const QString &path)
{
    return tr("%1 foi trocado por outro arquivo ou por um link durante a importação (alguém mais pode gravar "
              "nessa pasta?)")
        .arg(path);
}

} // namespace

// As root, only where nobody else can put a link or a file in the new
// catalogue's place: the folder of the path given and of the file behind it.
QString folderProblemFor(const QString &given, const QString &target)
{
    if (::geteuid() != 0)
        return {};
    for (const QString &file : {given, target}) {
        const QString folder = QFileInfo(file).absolutePath();
        if (!othersMayWriteIn(folder).isEmpty())
            return tr("como root, o catálogo só é gravado numa pasta que só o root pode alterar, e outro usuário "
                      "pode gravar em %1: importe como o usuário dono dela (sudo -u), ou deixe-a só para o root "
                      "(chown root e chmod go-w)")
                .arg(folder);
    }
    return {};
}

// On the open file, never again by its name: the new file gets the old one's
// owner, group and permissions (so that whoever read the catalogue still
// can), and is made durable.
QString keepAccess(const QString &path, const QString &target)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat mine{};
    if (fd < 0 || ::fstat(fd, &mine) != 0 || !plainFile(mine) || mine.st_uid != ::geteuid()) {
        if (fd >= 0)
            ::close(fd);
        return swappedMessage(path);
    }
    struct stat old{};
    QString error;
    if (::lstat(QFile::encodeName(target).constData(), &old) != 0)
        error = ::fchmod(fd, 0644) == 0 ? QString() : systemError();
    else if (!S_ISREG(old.st_mode))
        error = swappedMessage(target);
    else if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        error = tr("o novo catálogo não pôde ficar com o dono e o grupo do atual (%1:%2): importe como esse "
                   "usuário, ou como root")
                    .arg(old.st_uid)
                    .arg(old.st_gid);
    else if (::fchmod(fd, old.st_mode & 0777) != 0)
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
    struct stat mine{}, old{};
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
