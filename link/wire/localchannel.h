#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A stream connection to a local server run by this same user: a Unix socket
// on Linux, a named pipe on Windows. Every call is bounded in time.
// Platform code: localchannel_unix.cpp, localchannel_win.cpp.
class LocalChannel
{
public:
    enum class Received { Data, TimedOut, Failed };

    LocalChannel() = default;
    LocalChannel(const LocalChannel &) = delete;
    LocalChannel &operator=(const LocalChannel &) = delete;
    ~LocalChannel() { close(); }

    // Connects to the channel named `name` (a socket's path, a pipe's name),
    // only when the server at its other end runs as this user and, when
    // `serverProcess` is given (on Windows), is that process. Sending gives up
    // after `timeoutMs`.
    bool open(const std::string &name, int timeoutMs, std::int64_t serverProcess = 0);
    bool isOpen() const { return m_handle != Closed; }
    bool send(const std::string &bytes);
    // Waits at most `waitMs` for bytes (0: takes only what is there already).
    Received receive(char *buffer, std::size_t capacity, int waitMs, std::size_t &received);
    void close();

private:
    static constexpr std::intptr_t Closed = -1;
    std::intptr_t m_handle = Closed; // a file descriptor or a HANDLE
    int m_timeoutMs = 0;
};
