#include "portplace.h"

#include "base/runtimefolder.h"
#include "base/winsystem/winsystem.h"

namespace SimProtocol {

// Pipe names are one namespace for the whole machine: the user's SID in the
// name keeps users apart, and the pipe's access list keeps others out.
QString socketPath(quint16 port, QString *error)
{
    const std::wstring user = userSidText(::GetCurrentProcess());
    if (user.empty()) {
        if (error)
            *error = QStringLiteral("O usuário deste programa não pôde ser lido.");
        return {};
    }
    if (error)
        error->clear();
    return QStringLiteral("\\\\.\\pipe\\lumicador-%1-lpt-%2").arg(QString::fromStdWString(user)).arg(port, 0, 16);
}

QString lockPath(quint16 port, QString *error)
{
    const RuntimeFolder folder = RuntimeFolder::find();
    if (error)
        *error = folder.error;
    if (folder.path.isEmpty())
        return {};
    return folder.path + QStringLiteral("/lumicador-lpt-") + QString::number(port, 16) + QStringLiteral(".lock");
}

} // namespace SimProtocol
