#pragma once

#include "sim/protocol/protocol.h"

#include <QElapsedTimer>

// The stand-in driver's connection to the simulator serving its port. Every
// exchange is synchronous: one request, then one answer within the timeout.
// A failed exchange drops the connection, and a new one is tried at most once a
// second, so a missing simulator costs a polling pass no more than one failed
// connect a second, and a simulator started later is picked up.
//
// It runs inside the host's polling pass a hundred times a second, so it talks
// to the socket with plain blocking system calls bounded by the timeout, two an
// exchange, and leaves the host's event loop alone.
class SimulatorLink
{
public:
    static constexpr int DefaultTimeoutMs = 500;
    static constexpr int RetryIntervalMs = 1000;

    SimulatorLink() = default;
    SimulatorLink(const SimulatorLink &) = delete;
    SimulatorLink &operator=(const SimulatorLink &) = delete;
    ~SimulatorLink() { drop(); }

    // Selects the port and connects at once; a timeout of 0 or less is the default.
    void configure(quint16 port, int timeoutMs);
    bool isConfigured() const { return !m_path.isEmpty(); }

    // The answer to the request, or nothing when the simulator could not be reached.
    std::optional<qint16> exchange(const SimProtocol::Message &request);

private:
    bool ensureConnected();
    bool connectSocket();
    bool send(const QByteArray &bytes);
    std::optional<qint16> readAnswer(const QElapsedTimer &clock);
    void drop();

    int m_socket = -1;
    SimProtocol::Reader m_reader;
    QByteArray m_path;
    int m_timeoutMs = DefaultTimeoutMs;
    QElapsedTimer m_lastAttempt;
};
