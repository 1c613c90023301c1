#include "serverchannel.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ServerChannel {

// A socket left by a simulator that died is removed; anything else found at the
// path is left alone and reported. The place is in this user's private folder,
// under the port's lock: nothing needs holding.
Place claimPlace(const QString &socketPath)
{
    const QByteArray name = QFile::encodeName(socketPath);
    struct stat info
    { };
    if (::lstat(name.constData(), &info) != 0)
        return {};
    if (!S_ISSOCK(info.st_mode))
        return {QCoreApplication::translate("PortListener",
                                            "Em %1 há algo que não é um socket; remova-o para simular esta porta.")
                    .arg(socketPath),
                {}};
    ::unlink(name.constData());
    return {};
}

bool isSameUser(Connection connection)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(static_cast<int>(connection), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
           && credentials.uid == ::getuid();
}

void limitSendBuffer(Connection connection, int bytes)
{
    ::setsockopt(static_cast<int>(connection), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

qint64 read(Connection connection, char *buffer, qint64 size)
{
    for (;;) {
        const ssize_t count = ::recv(static_cast<int>(connection), buffer, static_cast<size_t>(size), 0);
        if (count < 0 && errno == EINTR)
            continue;
        return count;
    }
}

bool sendWithoutWaiting(Connection connection, const QByteArray &bytes)
{
    return ::send(static_cast<int>(connection), bytes.constData(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
           == bytes.size();
}

void interrupt(Connection connection)
{
    ::shutdown(static_cast<int>(connection), SHUT_RDWR);
}

void close(Connection connection)
{
    ::close(static_cast<int>(connection));
}

QString systemError(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

} // namespace ServerChannel
