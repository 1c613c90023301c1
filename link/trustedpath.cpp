#include "trustedpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("UlmexLpt", text);
}

// Why the file or folder at `path` is not safe, or empty.
QString unsafeEntry(const QString &path, bool isLastComponent)
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return tr("%1 não pôde ser examinado").arg(path);
    if (info.st_uid != ::getuid() && info.st_uid != 0)
        return tr("%1 pertence a outro usuário").arg(path);
    const bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    const bool stickyFolder = S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0;
    if (othersWrite && (isLastComponent || !stickyFolder))
        return tr("%1 pode ser alterado por outros usuários").arg(path);
    return {};
}

} // namespace

QString untrustedReason(const QString &path)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty())
        return tr("%1 não existe").arg(path);
    // The file and its own folder must be private; folders further up may be
    // shared ones with the sticky bit.
    QString entry = real;
    for (int depth = 0;; ++depth) {
        if (const QString reason = unsafeEntry(entry, depth <= 1); !reason.isEmpty())
            return reason;
        if (entry == QLatin1String("/"))
            return {};
        entry = QFileInfo(entry).path();
    }
}
