#include "serverchannel.h"

#include "base/winsystem/winsystem.h"

#include <QCoreApplication>

#include <windows.h>

namespace ServerChannel {

namespace {

constexpr DWORD sendWaitMs = 100; // what "now" allows a pipe that has room

HANDLE handleOf(Connection connection)
{
    return reinterpret_cast<HANDLE>(connection);
}

} // namespace

// A pipe goes with the process that made it: nothing is left over. The pipe's
// first instance, this user's only, holds the name while the server adds its
// own instances (of the same modes) to it; it cannot be made where another
// program made the name first. Remote clients are refused as they come.
Place claimPlace(const QString &socketPath)
{
    const std::shared_ptr<void> security = userOnlySecurity();
    if (!security)
        return {QString::fromStdString(systemMessage(::GetLastError())), {}};
    SECURITY_ATTRIBUTES attributes{sizeof attributes, security.get(), FALSE};
    HANDLE first = ::CreateNamedPipeW(reinterpret_cast<const wchar_t *>(socketPath.utf16()),
                                      PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
                                      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 0, 0,
                                      0, &attributes);
    DWORD failure = ::GetLastError();
    DWORD instances = 0;
    if (first != INVALID_HANDLE_VALUE
        && (!::GetNamedPipeHandleStateW(first, nullptr, &instances, nullptr, nullptr, nullptr, 0) || instances != 1)) {
        ::CloseHandle(first); // made all the same where the flag is not honoured: another's instances are there
        first = INVALID_HANDLE_VALUE;
        failure = ERROR_ACCESS_DENIED;
    }
    if (first == INVALID_HANDLE_VALUE) {
        return {QCoreApplication::translate("PortListener", "O canal %1 já foi criado por outro programa, que pode "
                                                            "ser de outro usuário: %2")
                    .arg(socketPath, QString::fromStdString(systemMessage(failure))),
                {}};
    }
    return {{}, std::shared_ptr<void>(first, ::CloseHandle)};
}

// Read off the client's own access token, seen by impersonating it: its user
// is this one, and it did not log on over the network.
bool isSameUser(Connection connection)
{
    if (!::ImpersonateNamedPipeClient(handleOf(connection)))
        return false;
    HANDLE token = nullptr;
    const bool opened = ::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, &token);
    ::RevertToSelf();
    if (!opened)
        return false;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID network = nullptr;
    BOOL remote = TRUE;
    if (::AllocateAndInitializeSid(&nt, 1, SECURITY_NETWORK_RID, 0, 0, 0, 0, 0, 0, 0, &network)) {
        if (!::CheckTokenMembership(token, network, &remote))
            remote = TRUE;
        ::FreeSid(network);
    }
    const bool same = !remote && userOfToken(token) == userOf(::GetCurrentProcess());
    ::CloseHandle(token);
    return same;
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
    const BOOL started = ::WriteFile(handleOf(connection), bytes.constData(), static_cast<DWORD>(bytes.size()), nullptr,
                                     &call);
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
