#include "catalogo/importacao/catalogreplace.h"

#include <QCoreApplication>
#include <QFile>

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

bool syncFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced;
}

} // namespace

// The new file gets the old one's owner, group and mode, so that whoever read
// the catalogue still can.
QString keepAccess(const QString &path, const QString &target)
{
    const QByteArray file = QFile::encodeName(path);
    struct stat old{};
    if (::stat(QFile::encodeName(target).constData(), &old) != 0)
        return ::chmod(file.constData(), 0644) == 0 ? QString() : systemError();
    if (::chown(file.constData(), old.st_uid, old.st_gid) != 0) {
        return tr("o novo catálogo não pôde ficar com o dono e o grupo do atual (%1:%2): importe como esse "
                  "usuário, ou como root")
            .arg(old.st_uid)
            .arg(old.st_gid);
    }
    return ::chmod(file.constData(), old.st_mode & 07777) == 0 ? QString() : systemError();
}

// A rename over the old file: the program's open catalogue keeps reading the
// old one until its next lookup sees the new file.
QString replaceCatalogFile(const QString &path, const QString &target)
{
    const QByteArray from = QFile::encodeName(path);
    if (!syncFile(from) || ::rename(from.constData(), QFile::encodeName(target).constData()) != 0)
        return tr("não foi possível pôr o novo catálogo em %1: %2").arg(target, systemError());
    return {};
}
