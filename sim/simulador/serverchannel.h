#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

// The simulator's side of the local sockets that serve a port: the place it
// listens at, and each accepted connection by its native descriptor (a socket
// on Linux, a pipe instance's handle on Windows), served with plain blocking
// calls on a thread of its own.
// Platform code: serverchannel_unix.cpp, serverchannel_win.cpp.
namespace ServerChannel {

using Connection = quintptr;

// The socket's place, held by `hold` while the server starts listening there.
struct Place
{
    QString error; // why the place cannot be used; empty when it can
    std::shared_ptr<void> hold;
};
// Readies the socket's place: clears what a simulator that died left there,
// and holds it so that no other program takes it meanwhile. A place another
// program made first is refused rather than shared.
Place claimPlace(const QString &socketPath);

// Whether the program at the other end runs on this computer as this user.
bool isSameUser(Connection connection);
// Keeps what the connection may hold unsent to about `bytes`.
void limitSendBuffer(Connection connection, int bytes);
// Waits for bytes; 0 or less when the connection has ended.
qint64 read(Connection connection, char *buffer, qint64 size);
// Sends all of `bytes` now, or fails: a client that leaves that much unread is too far behind.
bool sendWithoutWaiting(Connection connection, const QByteArray &bytes);
// Makes a read blocked on the connection, or the next one, return (from any thread).
void interrupt(Connection connection);
void close(Connection connection);
// The system's own words for an error that Qt names only by its number.
QString systemError(int number);

} // namespace ServerChannel
