#include "simulatorlink.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

void SimulatorLink::configure(quint16 port, int timeoutMs)
{
    drop();
    m_path = QFile::encodeName(SimProtocol::socketPath(port));
    m_timeoutMs = timeoutMs > 0 ? timeoutMs : DefaultTimeoutMs;
    m_lastAttempt.invalidate();
    ensureConnected();
}

std::optional<qint16> SimulatorLink::exchange(const SimProtocol::Message &request)
{
    if (!ensureConnected())
        return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    std::optional<qint16> result;
    if (send(SimProtocol::encode(request), clock))
        result = readAnswer(clock);
    if (!result)
        drop(); // a late answer must not be taken for the next request's
    return result;
}

bool SimulatorLink::ensureConnected()
{
    if (m_socket >= 0)
        return true;
    if (!isConfigured() || (m_lastAttempt.isValid() && m_lastAttempt.elapsed() < RetryIntervalMs))
        return false;
    m_lastAttempt.start();
    if (connectSocket())
        return true;
    drop();
    return false;
}

bool SimulatorLink::connectSocket()
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (m_path.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, m_path.constData(), m_path.size());

    m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_socket < 0 || ::connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return false;
    // Only a simulator of the same user may stand for the terminals.
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(m_socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

bool SimulatorLink::send(const QByteArray &bytes, const QElapsedTimer &clock)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written = ::send(m_socket, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written > 0)
            sent += written;
        else if (written < 0 && errno == EINTR)
            continue;
        else if (written < 0 && errno == EAGAIN && waitFor(POLLOUT, clock))
            continue;
        else
            return false;
    }
    return true;
}

std::optional<qint16> SimulatorLink::readAnswer(const QElapsedTimer &clock)
{
    char buffer[256];
    for (;;) {
        while (const std::optional<SimProtocol::Message> message = m_reader.next()) {
            if (const std::optional<qint16> value = SimProtocol::answerValue(*message))
                return value;
        }
        if (!waitFor(POLLIN, clock))
            return std::nullopt;
        const ssize_t received = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (received < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (received <= 0)
            return std::nullopt; // closed by the simulator, or failed
        m_reader.append(QByteArray(buffer, received));
    }
}

bool SimulatorLink::waitFor(short events, const QElapsedTimer &clock) const
{
    for (;;) {
        const int left = m_timeoutMs - static_cast<int>(clock.elapsed());
        if (left <= 0)
            return false;
        pollfd watched{m_socket, events, 0};
        const int ready = ::poll(&watched, 1, left);
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

void SimulatorLink::drop()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    m_reader = {};
}
