#pragma once

#include "bridgeprocess.h"
#include "link/wire/driverlink.h"

#include <memory>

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

    explicit DriverBridge(QString driverPath) : m_driverPath(std::move(driverPath)) {}

    // Starts the bridge; on failure, `error` says why.
    bool start(QString &error);

    // Configures the library; a bridge that cannot be started, connected to
    // or does not answer the configuration in time leaves problem() saying so.
    int configLpt(short port, short timeout);
    QString problem() const { return m_problem; }
    int acesso(char *frame) { return m_link.access(frame); }
    int clear(unsigned char terminal) { return m_link.clear(terminal); }
    int posCur(unsigned char terminal, unsigned char line, unsigned char column)
    {
        return m_link.posCur(terminal, line, column);
    }

private:
    bool connect(Wire::Configuration settings);

    QString m_driverPath;
    QString m_problem;
    std::unique_ptr<BridgeProcess> m_process;
    DriverLink m_link;
};
