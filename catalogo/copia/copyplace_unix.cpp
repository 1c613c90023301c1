#include "catalogo/copia/copyplace.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

QString othersMayWriteIn(const QString &folder)
{
    struct stat info{};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return {}; // a folder that is not there is said otherwise
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return QCoreApplication::translate("LocalCopy", "ela pertence a outro usuário");
    // A folder the store's users share as a group, with the sticky bit that
    // keeps each from renaming or deleting another's files, is theirs.
    const bool groupShared = (info.st_mode & S_IWGRP) != 0 && (info.st_mode & S_ISVTX) != 0;
    if ((info.st_mode & S_IWOTH) != 0 || ((info.st_mode & S_IWGRP) != 0 && !groupShared))
        return QCoreApplication::translate("LocalCopy", "outros usuários podem gravar nela");
    return {};
}
