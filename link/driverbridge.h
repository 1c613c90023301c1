#pragma once

#include "link/bridgeprocess.h"
#include "link/wire/driverlink.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <memory>
#include <optional>

// A driver library hosted by the bridge program: the same four entry points,
// each call carried over the bridge's channel. What the library writes into a
// frame stays in the bridge. Each configuration (every start of the service)
// reaches the library: a bridge that has ended is started again then.
class DriverBridge
{
public:
    // How long a call waits for the library's answer before the program goes
    // on; a later answer is matched all the same (see DriverLink).
    static constexpr int WaitMs = 2000;

    explicit DriverBridge(QString driverPath) : m_driverPath(std::move(driverPath)) { }

    // Starts the bridge; on failure, `error` says why.
    bool start(QString &error);

    // Configures the library; a bridge that cannot be started, connected to
    // or does not answer the configuration in time leaves problem() saying so.
    int configLpt(short port, short timeout);
    QString problem() const { return m_problem; }
    // Looked at once a second while the service runs: a bridge that has ended,
    // whose connection failed, or that has not answered a call for
    // StalledMs, is replaced by a new one with the last configuration. One
    // that keeps ending is tried again after a growing pause (RetryPausesMs),
    // never in a tight loop; the pauses start again once a bridge has served
    // for HealthyMs.
    struct Health
    {
        enum class State { Serving, Restored, Ended, Waiting } state = State::Serving;
        QString what;     // Ended: why it ended, and what was tried
        int failures = 0; // ends in a row, this one included
    };
    Health heal();
    static constexpr int StalledMs = 10000;
    static constexpr int HealthyMs = 30000;
    static constexpr int RetryPausesMs[] = {1000, 2000, 5000, 10000, 20000, 30000};

    int acesso(char *frame) { return m_link.access(frame); }
    int clear(unsigned char terminal) { return m_link.clear(terminal); }
    int posCur(unsigned char terminal, unsigned char line, unsigned char column)
    {
        return m_link.posCur(terminal, line, column);
    }

private:
    bool connect(Wire::Configuration settings);

    bool replaceWith(Wire::Configuration settings);
    QString endedBecause() const;

    QString m_driverPath;
    QString m_problem;
    std::optional<Wire::Configuration> m_settings; // the last configuration asked for
    int m_failures = 0;
    QElapsedTimer m_servingSince;
    QDeadlineTimer m_nextAttempt;
    std::unique_ptr<BridgeProcess> m_process;
    DriverLink m_link;
};
