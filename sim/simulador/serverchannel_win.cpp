#include "serverchannel.h"

#include "link/wire/winsystem.h"

#include <windows.h>

namespace ServerChannel {

namespace {

constexpr DWORD sendWaitMs = 100; // what "now" allows a pipe that has room

HANDLE handleOf(Connection connection)
{
    return reinterpret_cast<HANDLE>(connection);
}

} // namespace

QString clearLeftover(const QString &)
{
    return {}; // a pipe goes with the process that made it
}

bool isSameUser(Connection connection)
{
    ULONG clientId = 0;
    return ::GetNamedPipeClientProcessId(handleOf(connection), &clientId) && runsAsThisUser(clientId);
}

void limitSendBuffer(Connection, int)
{
    // A pipe's buffers are set when it is made; a slow client shows in sends that do not finish.
}

qint64 read(Connection connection, char *buffer, qint64 size)
{
    OverlappedCall call;
    const BOOL started = ::ReadFile(handleOf(connection), buffer, static_cast<DWORD>(size), nullptr, &call);
    const std::optional<DWORD> read = finishCall(handleOf(connection), call, started, INFINITE);
    return read ? qint64(*read) : -1;
}

bool sendWithoutWaiting(Connection connection, const QByteArray &bytes)
{
    OverlappedCall call;
    const BOOL started = ::WriteFile(handleOf(connection), bytes.constData(), static_cast<DWORD>(bytes.size()), nullptr, &call);
    return finishCall(handleOf(connection), call, started, sendWaitMs) == DWORD(bytes.size());
}

// Disconnecting fails the read under way and every later one.
void interrupt(Connection connection)
{
    ::DisconnectNamedPipe(handleOf(connection));
    ::CancelIoEx(handleOf(connection), nullptr);
}

void close(Connection connection)
{
    ::CloseHandle(handleOf(connection));
}

QString systemError(int number)
{
    return QString::fromStdString(systemMessage(static_cast<DWORD>(number)));
}

} // namespace ServerChannel
