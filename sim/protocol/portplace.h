#pragma once

#include <QString>

// Where a simulated port is served, for this user only: the local socket's
// name (a socket in the user's private runtime folder on Linux, a named pipe
// named after the user on Windows), and the lock file that keeps it to one
// simulator. Empty, with the reason in `error`, when the user's runtime folder
// is refused. Platform code: portplace_unix.cpp, portplace_win.cpp.
namespace SimProtocol {

QString socketPath(quint16 port, QString *error = nullptr);
QString lockPath(quint16 port, QString *error = nullptr);

} // namespace SimProtocol
