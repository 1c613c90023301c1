/*
 * Carries bytes over a named pipe whose server end must belong to this user. open() connects and
 * checks the server before any byte is written; send() and receive() each start an overlapped
 * operation and have finishCall() end it within a time limit. Both leave the pipe open on failure,
 * so closing it is up to the caller.
 */
#include "localchannel.h"

#include "base/winsystem/winsystem.h"

#include <optional>

#include <windows.h>

namespace {

HANDLE handleOf(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// The server runs as this user and, when one is expected, is that process:
// another of this user's programs that made the pipe's name first is refused.
bool serverIsTheOneExpected(HANDLE pipe, std::int64_t expected)
{
    ULONG serverId = 0;
    // An `expected` of 0 accepts any process of this user; otherwise the process must match as
    // well.
    return ::GetNamedPipeServerProcessId(pipe, &serverId) && runsAsThisUser(serverId)
           && (expected == 0 || serverId == expected);
}

} // namespace

bool LocalChannel::open(const std::string &name, int timeoutMs, std::int64_t serverProcess)
{
    close();
    m_timeoutMs = timeoutMs;
    // The server may learn who we are, never act as us.
    HANDLE pipe = ::CreateFileW(utf16(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (pipe == INVALID_HANDLE_VALUE)
        return false;
    m_handle = reinterpret_cast<std::intptr_t>(pipe);
    // CreateFileW opens ordinary files and devices too, so the type is checked before asking who
    // serves the pipe. The handle is already in m_handle, which lets close() release it on
    // refusal.
    if (::GetFileType(pipe) != FILE_TYPE_PIPE || !serverIsTheOneExpected(pipe, serverProcess)) {
        close();
        return false;
    }
    return true;
}

bool LocalChannel::send(const std::string &bytes)
{
    OverlappedCall call;
    const BOOL started = ::WriteFile(handleOf(m_handle), bytes.data(), static_cast<DWORD>(bytes.size()), nullptr,
                                     &call);
    const std::optional<DWORD> written = finishCall(handleOf(m_handle), call, started, static_cast<DWORD>(m_timeoutMs));
    // A partial write counts as a failure: the server would be left waiting for the rest of a
    // message.
    return written && *written == bytes.size();
}

LocalChannel::Received LocalChannel::receive(char *buffer, std::size_t capacity, int waitMs, std::size_t &received)
{
    OverlappedCall call;
    const BOOL started = ::ReadFile(handleOf(m_handle), buffer, static_cast<DWORD>(capacity), nullptr, &call);
    bool timedOut = false;
    const std::optional<DWORD> read = finishCall(handleOf(m_handle), call, started, static_cast<DWORD>(waitMs),
                                                 &timedOut);
    if (read && *read > 0) {
        received = *read;
        return Received::Data;
    }
    // `received` is set only with Data. A read that ends without bytes and without timing out
    // means the connection is no longer usable.
    return timedOut ? Received::TimedOut : Received::Failed;
}

void LocalChannel::close()
{
    if (m_handle != Closed)
        ::CloseHandle(handleOf(m_handle));
    m_handle = Closed;
}
