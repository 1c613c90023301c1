/*
 * Holds one overlapped pipe instance and makes its operations behave as blocking calls: each
 * starts with an overlapped structure of its own, and finishCall waits for the outcome. The order
 * is create, then waitForClient, then clientProcess, read and write. The handle is closed with the
 * object.
 */
#include "pipeserver.h"

#include "base/winsystem/winsystem.h"

namespace {

constexpr DWORD bufferSize = 4096;

} // namespace

PipeServer::~PipeServer()
{
    if (m_pipe != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_pipe);
}

bool PipeServer::create(const std::wstring &name, std::string &error)
{
    // Must outlive the creation call below, because the attributes hold only its raw pointer.
    const std::shared_ptr<void> security = userOnlySecurity(); // this user only
    if (!security) {
        error = "Não foi possível montar o acesso do canal: " + systemMessage(::GetLastError());
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, security.get(), FALSE};
    m_pipe = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
                                PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                bufferSize, bufferSize, 0, &attributes);
    // Taken at once, before building the message can change the thread's last error.
    const DWORD failure = ::GetLastError();
    if (m_pipe == INVALID_HANDLE_VALUE) {
        error = "Não foi possível criar o canal " + utf8(name) + ": " + systemMessage(failure);
        return false;
    }
    return true;
}

bool PipeServer::waitForClient(DWORD waitMs)
{
    OverlappedCall call;
    const BOOL started = ::ConnectNamedPipe(m_pipe, &call);
    // A client that came between create and this call is reported as an error, but it is connected
    // and there is nothing to wait for.
    if (!started && ::GetLastError() == ERROR_PIPE_CONNECTED)
        return true;
    return finishCall(m_pipe, call, started, waitMs).has_value();
}

DWORD PipeServer::clientProcess() const
{
    ULONG id = 0;
    return ::GetNamedPipeClientProcessId(m_pipe, &id) ? id : 0;
}

bool PipeServer::read(std::string &bytes)
{
    char buffer[bufferSize];
    OverlappedCall call;
    const std::optional<DWORD> read = finishCall(m_pipe, call,
                                                 ::ReadFile(m_pipe, buffer, sizeof buffer, nullptr, &call), INFINITE);
    if (!read || *read == 0)
        return false;
    bytes.append(buffer, *read);
    return true;
}

bool PipeServer::write(const std::string &bytes)
{
    OverlappedCall call;
    const BOOL started = ::WriteFile(m_pipe, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &call);
    // An empty result equals no count, so a failed call and a short write both give false.
    return finishCall(m_pipe, call, started, INFINITE) == DWORD(bytes.size());
}
