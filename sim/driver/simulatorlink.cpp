#include "simulatorlink.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

void SimulatorLink::configure(quint16 port, int timeoutMs)
{
    drop();
    m_path = QFile::encodeName(SimProtocol::socketPath(port));
    m_configuration = SimProtocol::configuration(port, static_cast<qint16>(timeoutMs));
    m_timeoutMs = timeoutMs > 0 ? timeoutMs : DefaultTimeoutMs;
    m_lateKeys.clear(); // keys of another port's terminals
    m_lastAttempt.invalidate();
    ensureConnected();
}

std::optional<qint16> SimulatorLink::exchange(const SimProtocol::Message &request)
{
    if (!ensureConnected())
        return std::nullopt;
    return transact(request);
}

std::optional<qint16> SimulatorLink::transact(const SimProtocol::Message &request)
{
    if (m_unanswered.size() >= MaxUnanswered || !send(SimProtocol::encode(request))) {
        drop(); // the simulator stopped answering, or the socket failed
        return std::nullopt;
    }
    // While an earlier request is still unanswered the simulator is behind: take
    // what has come, but do not wait on it again.
    const int waitMs = m_unanswered.empty() ? m_timeoutMs : 0;
    m_unanswered.push_back({request.kind, request.terminal, {}});
    QElapsedTimer clock;
    clock.start();
    qint16 value = 0;
    switch (readAnswers(clock, waitMs, value)) {
    case Wait::Answered:
        return value;
    case Wait::TimedOut:
        return std::nullopt; // its answer is matched when it comes
    case Wait::Failed:
        drop();
        return std::nullopt;
    }
    return std::nullopt;
}

qint16 SimulatorLink::pollKey(quint8 terminal)
{
    std::deque<qint16> &late = m_lateKeys[terminal];
    if (const std::optional<qint16> key = exchange({SimProtocol::Kind::KeyPoll, terminal, {}}); key && *key != 0)
        late.push_back(*key);
    if (late.empty())
        return 0;
    const qint16 key = late.front();
    late.pop_front();
    return key;
}

bool SimulatorLink::ensureConnected()
{
    if (m_socket >= 0)
        return true;
    if (!isConfigured() || (m_lastAttempt.isValid() && m_lastAttempt.elapsed() < RetryIntervalMs))
        return false;
    m_lastAttempt.start();
    if (connectSocket()) {
        transact(m_configuration); // drops the connection if it fails
        return m_socket >= 0;
    }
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

    // Never through a link: only a socket the simulator made itself.
    struct stat info{};
    if (::lstat(m_path.constData(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return false;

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

// Reads answers until the one to the latest request has come. Each answer
// belongs to the oldest request still unanswered; keys in late ones are kept.
SimulatorLink::Wait SimulatorLink::readAnswers(const QElapsedTimer &clock, int waitMs, qint16 &value)
{
    char buffer[256];
    for (;;) {
        while (const std::optional<SimProtocol::Message> message = m_reader.next()) {
            const std::optional<qint16> answer = SimProtocol::answerValue(*message);
            if (!answer || m_unanswered.empty())
                continue;
            const SimProtocol::Message request = m_unanswered.front();
            m_unanswered.pop_front();
            if (m_unanswered.empty()) {
                value = *answer;
                return Wait::Answered;
            }
            if (request.kind == SimProtocol::Kind::KeyPoll && *answer != 0)
                m_lateKeys[request.terminal].push_back(*answer);
        }
        const int flags = clock.elapsed() < waitMs ? 0 : MSG_DONTWAIT;
        const ssize_t received = ::recv(m_socket, buffer, sizeof buffer, flags);
        if (received < 0 && errno == EINTR)
            continue;
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Wait::TimedOut;
        if (received <= 0)
            return Wait::Failed; // closed by the simulator, or failed
        m_reader.append(QByteArray(buffer, received));
    }
}

void SimulatorLink::drop()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    m_reader = {};
    m_unanswered.clear(); // keys already received stay in m_lateKeys
}
