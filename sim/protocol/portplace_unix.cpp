/*
 * Builds the socket's path in the user's runtime folder and derives the lock's from it, so a
 * refused folder leaves both empty.
 */
#include "portplace.h"

#include "base/runtimefolder.h"

namespace SimProtocol {

QString socketPath(quint16 port, QString *error)
{
    const RuntimeFolder folder = RuntimeFolder::find();
    if (error)
        *error = folder.error;
    if (folder.path.isEmpty())
        return {};
    // The port is written in hexadecimal: 888 gives "lumicador-lpt-378".
    return folder.path + QStringLiteral("/lumicador-lpt-") + QString::number(port, 16);
}

QString lockPath(quint16 port, QString *error)
{
    const QString socket = socketPath(port, error);
    return socket.isEmpty() ? QString() : socket + QStringLiteral(".lock");
}

} // namespace SimProtocol
