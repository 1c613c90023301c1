/*
 * Carries bytes over a Unix stream socket to a server of this same user. open() vets the path,
 * connects and checks the peer before anything is sent; send() and receive() then use the
 * descriptor that close() releases. A failed send() or receive() leaves the socket open, so the
 * caller has to close it, as DriverLink::drop() does.
 */
#include "localchannel.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

bool LocalChannel::open(const std::string &name, int timeoutMs, std::int64_t)
{
    close();
    m_timeoutMs = timeoutMs;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A name that fills sun_path exactly is refused too: the zeroed structure must keep one byte
    // for the terminating zero.
    if (name.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.data(), name.size());

    // Never through a link: only a socket the server made itself.
    struct stat info
    { };
    if (::lstat(name.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return false;

    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    // Stored before connecting, so that close() releases the descriptor whichever step below
    // fails.
    m_handle = socket;
    // Sending, the connect included, gives up after the timeout; receiving
    // waits in poll() for as long as it is told.
    const timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ucred peer{};
    socklen_t size = sizeof peer;
    // The timeout has to be set before connect() to bound it, and the peer's user is known only
    // once connected. 1500 ms becomes 1 s and 500000 µs.
    const bool connected = ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) == 0
                           && ::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
                           && ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
                           && peer.uid == ::getuid();
    if (!connected)
        close();
    return connected;
}

bool LocalChannel::send(const std::string &bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // One call may take only part of the bytes. Without MSG_NOSIGNAL, writing to a connection
        // the server closed would raise SIGPIPE, which by default ends the program.
        const ssize_t written = ::send(static_cast<int>(m_handle), bytes.data() + sent, bytes.size() - sent,
                                       MSG_NOSIGNAL);
        if (written > 0)
            sent += static_cast<std::size_t>(written);
        else if (written < 0 && errno == EINTR)
            continue;
        else
            return false; // failed, or timed out
    }
    return true;
}

LocalChannel::Received LocalChannel::receive(char *buffer, std::size_t capacity, int waitMs, std::size_t &received)
{
    const int socket = static_cast<int>(m_handle);
    pollfd ready{socket, POLLIN, 0};
    int polled;
    do
        polled = ::poll(&ready, 1, waitMs);
    while (polled < 0 && errno == EINTR);
    if (polled == 0)
        return Received::TimedOut;
    ssize_t count;
    // MSG_DONTWAIT leaves all waiting to poll(): if nothing is there after all, this counts as a
    // timeout instead of blocking.
    do
        count = ::recv(socket, buffer, capacity, MSG_DONTWAIT);
    while (count < 0 && errno == EINTR);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return Received::TimedOut;
    if (count <= 0)
        return Received::Failed; // closed by the server, or failed
    received = static_cast<std::size_t>(count);
    return Received::Data;
}

void LocalChannel::close()
{
    if (m_handle != Closed)
        ::close(static_cast<int>(m_handle));
    m_handle = Closed;
}
