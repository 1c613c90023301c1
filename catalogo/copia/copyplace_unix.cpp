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
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QCoreApplication::translate("LocalCopy", "outros usuários podem gravar nela");
    return {};
}
