#pragma once

#include <string>

#include <windows.h>

// The bridge's end of its named pipe: made by the bridge under the name the
// program chose, for one client of this same Windows user on this machine.
class PipeServer
{
public:
    PipeServer() = default;
    PipeServer(const PipeServer &) = delete;
    PipeServer &operator=(const PipeServer &) = delete;
    ~PipeServer();

    // Fails when the name is taken already, by anyone.
    bool create(const std::wstring &name, std::string &error);
    bool waitForClient(DWORD waitMs);
    // The connected client's process.
    DWORD clientProcess() const;
    // Appends what has come, waiting as long as it takes; false once the client has gone.
    bool read(std::string &bytes);
    bool write(const std::string &bytes);

private:
    HANDLE m_pipe = INVALID_HANDLE_VALUE;
};
