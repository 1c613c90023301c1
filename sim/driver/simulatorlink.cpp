#include "simulatorlink.h"

void SimulatorLink::configure(quint16 port, int timeoutMs)
{
    drop();
    m_path = SimProtocol::socketPath(port);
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
    m_socket.write(SimProtocol::encode(request));
    while (m_socket.bytesToWrite() > 0) {
        if (!m_socket.waitForBytesWritten(remaining(clock))) {
            drop();
            return std::nullopt;
        }
    }
    const std::optional<qint16> result = readAnswer(clock);
    if (!result)
        drop(); // a late answer must not be taken for the next request's
    return result;
}

std::optional<qint16> SimulatorLink::readAnswer(const QElapsedTimer &clock)
{
    for (;;) {
        while (const std::optional<SimProtocol::Message> message = m_reader.next()) {
            if (const std::optional<qint16> value = SimProtocol::answerValue(*message))
                return value;
        }
        const int left = remaining(clock);
        if (left <= 0 || !m_socket.waitForReadyRead(left))
            return std::nullopt;
        m_reader.append(m_socket.readAll());
    }
}

bool SimulatorLink::ensureConnected()
{
    if (m_socket.state() == QLocalSocket::ConnectedState)
        return true;
    if (!isConfigured() || (m_lastAttempt.isValid() && m_lastAttempt.elapsed() < RetryIntervalMs))
        return false;
    m_lastAttempt.start();
    m_socket.connectToServer(m_path);
    if (m_socket.waitForConnected(m_timeoutMs))
        return true;
    drop();
    return false;
}

void SimulatorLink::drop()
{
    m_socket.abort();
    m_reader = {};
}

int SimulatorLink::remaining(const QElapsedTimer &clock) const
{
    return qMax<int>(0, m_timeoutMs - static_cast<int>(clock.elapsed()));
}
