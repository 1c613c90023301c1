#include "simulatorlink.h"

#include <QFile>

#include <cerrno>
#include <cstring>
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
    if (send(SimProtocol::encode(request)))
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

    m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return false;
    // Every blocking call, the connect included, gives up after the timeout.
    const timeval timeout{m_timeoutMs / 1000, (m_timeoutMs % 1000) * 1000};
    if (::setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) != 0
        || ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0
        || ::connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return false;
    // Only a simulator of the same user may stand for the terminals.
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(m_socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

bool SimulatorLink::send(const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written = ::send(m_socket, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written > 0)
            sent += written;
        else if (written < 0 && errno == EINTR)
            continue;
        else
            return false; // failed, or timed out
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
        if (clock.elapsed() >= m_timeoutMs)
            return std::nullopt;
        const ssize_t received = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (received < 0 && errno == EINTR)
            continue;
        if (received <= 0)
            return std::nullopt; // closed by the simulator, failed, or timed out
        m_reader.append(QByteArray(buffer, received));
    }
}

void SimulatorLink::drop()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    m_reader = {};
}
