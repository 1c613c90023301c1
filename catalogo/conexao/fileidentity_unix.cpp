/*
 * Identifies the file a path names from stat(), which follows symbolic links; a failed stat()
 * gives none.
 */
#include "catalogo/conexao/fileidentity.h"

#include <QFile>

#include <sys/stat.h>

std::optional<FileIdentity> FileIdentity::of(const QString &path)
{
    struct stat info
    { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // Seconds become nanoseconds before the rest is added: 2 s and 5 ns give 2000000005.
    return FileIdentity{static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino),
                        static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

bool FileIdentity::replaceableWhileOpen()
{
    return true;
}
