/*
 * Carries bytes to and from one client over a named pipe. create() comes first and makes the pipe
 * and one event; waitForClient(), read() and write() then each start an overlapped call and leave
 * its outcome to finish(). They share that event, so the calls must run one after another.
 */
#include "pipeserver.h"

#include "link/wire/winsystem.h"

#include <sddl.h>

namespace {

constexpr DWORD bufferSize = 4096;

// "D:P(A;;GA;;;<this user's SID>)": full access for this user, none for
// anybody else, nothing inherited.
std::wstring userOnlyAccess()
{
    const std::wstring user = userSidText(::GetCurrentProcess());
    return user.empty() ? std::wstring() : L"D:P(A;;GA;;;" + user + L")";
}

} // namespace

PipeServer::~PipeServer()
{
    if (m_pipe != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_pipe);
    if (m_event)
        ::CloseHandle(m_event);
}

bool PipeServer::create(const std::wstring &name, std::string &error)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring sddl = userOnlyAccess();
    // No SID, no pipe: without a descriptor of its own the pipe would get the default access
    // rules.
    if (sddl.empty()
        || !::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        error = "Não foi possível montar o acesso do canal: " + systemMessage(::GetLastError());
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    // The first-instance flag makes this fail when the name already exists, so the pipe never
    // joins one that another program created.
    m_pipe = ::CreateNamedPipeW(name.c_str(),
                                PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
                                PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                bufferSize, bufferSize, 0, &attributes);
    // Read at once, since the calls below may overwrite it.
    const DWORD failure = ::GetLastError();
    ::LocalFree(descriptor);
    m_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (m_pipe == INVALID_HANDLE_VALUE || !m_event) {
        error = "Não foi possível criar o canal " + utf8(name) + ": " + systemMessage(failure);
        return false;
    }
    return true;
}

bool PipeServer::waitForClient(DWORD waitMs)
{
    OVERLAPPED call{};
    call.hEvent = m_event;
    const BOOL started = ::ConnectNamedPipe(m_pipe, &call);
    // A client that connected between create() and this call is reported here, with no pending
    // call to signal the event, so finish() must not wait for it.
    if (!started && ::GetLastError() == ERROR_PIPE_CONNECTED)
        return true;
    DWORD moved = 0;
    return finish(call, started, waitMs, moved);
}

bool PipeServer::read(std::string &bytes)
{
    char buffer[bufferSize];
    OVERLAPPED call{};
    call.hEvent = m_event;
    DWORD moved = 0;
    if (!finish(call, ::ReadFile(m_pipe, buffer, sizeof buffer, nullptr, &call), INFINITE, moved) || moved == 0)
        return false;
    // Appends at most 4096 bytes: 5000 bytes sent take at least two reads.
    bytes.append(buffer, moved);
    return true;
}

bool PipeServer::write(const std::string &bytes)
{
    OVERLAPPED call{};
    call.hEvent = m_event;
    DWORD moved = 0;
    return finish(call, ::WriteFile(m_pipe, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &call),
                  INFINITE, moved)
           && moved == bytes.size();
}

bool PipeServer::finish(OVERLAPPED &call, BOOL started, DWORD waitMs, DWORD &moved)
{
    if (!started && ::GetLastError() != ERROR_IO_PENDING)
        return false;
    if (::WaitForSingleObject(call.hEvent, waitMs) == WAIT_TIMEOUT)
        ::CancelIoEx(m_pipe, &call);
    // TRUE waits even for a cancelled call to end, because `call` lives on the caller's stack. One
    // that completed just before the cancel still counts as a success.
    return ::GetOverlappedResult(m_pipe, &call, &moved, TRUE);
}
