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

// An overlapped call on the pipe, waited for at most `waitMs`, then cancelled.
// The bytes moved, or -1 when it failed or was cancelled.
qint64 finish(HANDLE pipe, OVERLAPPED &call, BOOL started, DWORD waitMs)
{
    if (!started && ::GetLastError() != ERROR_IO_PENDING)
        return -1;
    if (::WaitForSingleObject(call.hEvent, waitMs) == WAIT_TIMEOUT)
        ::CancelIoEx(pipe, &call);
    DWORD moved = 0;
    return ::GetOverlappedResult(pipe, &call, &moved, TRUE) ? qint64(moved) : -1;
}

struct Call : OVERLAPPED
{
    Call() : OVERLAPPED{} { hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~Call() { ::CloseHandle(hEvent); }
};

} // namespace

QString clearLeftover(const QString &)
{
    return {}; // a pipe goes with the process that made it
}

bool isSameUser(Connection connection)
{
    ULONG clientId = 0;
    if (!::GetNamedPipeClientProcessId(handleOf(connection), &clientId))
        return false;
    HANDLE client = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, clientId);
    if (!client)
        return false;
    const std::vector<BYTE> clientUser = userOf(client);
    ::CloseHandle(client);
    return !clientUser.empty() && clientUser == userOf(::GetCurrentProcess());
}

void limitSendBuffer(Connection, int)
{
    // A pipe's buffers are set when it is made; a slow client shows in sends that do not finish.
}

qint64 read(Connection connection, char *buffer, qint64 size)
{
    Call call;
    const BOOL started = ::ReadFile(handleOf(connection), buffer, static_cast<DWORD>(size), nullptr, &call);
    return finish(handleOf(connection), call, started, INFINITE);
}

bool sendWithoutWaiting(Connection connection, const QByteArray &bytes)
{
    Call call;
    const BOOL started = ::WriteFile(handleOf(connection), bytes.constData(), static_cast<DWORD>(bytes.size()), nullptr, &call);
    return finish(handleOf(connection), call, started, sendWaitMs) == bytes.size();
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
