/*
 * Picks the first folder that passes one shared check: the environment's, else one of its own in
 * the temporary folder. An XDG_RUNTIME_DIR that fails is passed over without a message, while a
 * failure of the second folder is returned as the error. Only the second is ever created here.
 */
#include "runtimefolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("RuntimeFolder", text);
}

// Empty when `path` is a folder of this user's that nobody else may enter.
QString privateFolderProblem(const QString &path)
{
    struct stat info
    { };
    // lstat looks at a link itself; stat would follow it and judge the folder it leads to.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return tr("a pasta %1 não pôde ser examinada: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(info.st_mode))
        return tr("%1 não é uma pasta (é um link ou um arquivo)").arg(path);
    if (info.st_uid != ::getuid())
        return tr("a pasta %1 pertence a outro usuário").arg(path);
    // 750 leaves 050 under the mask and is refused; 700 leaves 0.
    if ((info.st_mode & 077) != 0)
        return tr("a pasta %1 está aberta a outros usuários (permissões %2; devem ser 700)")
            .arg(path, QString::number(info.st_mode & 0777, 8));
    return {};
}

} // namespace

RuntimeFolder RuntimeFolder::find()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && privateFolderProblem(xdg).isEmpty())
        return {xdg, {}};

    const QString own = QDir::tempPath() + QStringLiteral("/lumicador-") + QString::number(::getuid());
    // An existing folder is no failure yet: mkdir changes neither its owner nor its bits, so they
    // are checked next.
    if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST)
        return {{}, tr("A pasta %1 não pôde ser criada: %2").arg(own, QString::fromLocal8Bit(std::strerror(errno)))};
    if (const QString problem = privateFolderProblem(own); !problem.isEmpty())
        return {{},
                tr("Não é seguro usar a pasta de trabalho: %1. Remova-a para que seja criada de novo.").arg(problem)};
    return {own, {}};
}
