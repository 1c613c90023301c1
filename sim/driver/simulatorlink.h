#pragma once

#include "sim/protocol/protocol.h"

#include <QElapsedTimer>

#include <deque>
#include <map>

// The stand-in driver's connection to the simulator serving its port. Every
// exchange is synchronous: one request, then its answer within the timeout.
// The simulator answers every request, in order, so an answer that comes after
// its request gave up is still matched to it on a later exchange: a key it
// carries is handed out by the next key poll of that terminal, never lost.
// While the simulator is behind, calls take what has come without waiting again.
// A connection that fails, or whose simulator falls far behind, is dropped,
// and a new one is tried at most once a second, so a missing simulator costs a
// polling pass no more than one failed connect a second, and a simulator
// started later is picked up.
//
// Every connection starts by telling the simulator the port and timeout it was
// configured with, so the simulator can list the configuration call.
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

    // The answer to the request, or nothing when it did not come in time or the
    // simulator could not be reached.
    std::optional<qint16> exchange(const SimProtocol::Message &request);

    // The terminal's next key, 0 when none: first the keys of answers that came
    // late, in order, then the one this poll brings.
    qint16 pollKey(quint8 terminal);

private:
    static constexpr std::size_t MaxUnanswered = 256;

    bool ensureConnected();
    // Sends the request on the open connection and reads until its answer.
    std::optional<qint16> transact(const SimProtocol::Message &request);
    bool connectSocket();
    bool send(const QByteArray &bytes);
    enum class Wait { Answered, TimedOut, Failed };
    Wait readAnswers(const QElapsedTimer &clock, int waitMs, qint16 &value);
    void drop();

    int m_socket = -1;
    SimProtocol::Reader m_reader;
    std::deque<SimProtocol::Message> m_unanswered; // requests sent, oldest first
    std::map<quint8, std::deque<qint16>> m_lateKeys;
    QByteArray m_path;
    SimProtocol::Message m_configuration; // as the host asked for it
    int m_timeoutMs = DefaultTimeoutMs;
    QElapsedTimer m_lastAttempt;
};
