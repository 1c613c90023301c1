#include "driverbridge.h"

bool DriverBridge::start(QString &error)
{
    m_process = std::make_unique<BridgeProcess>();
    return m_process->start(m_driverPath, error);
}

// Like every library's, the configuration's result is not used.
int DriverBridge::configLpt(short port, short timeout)
{
    QString ignored;
    if (m_process->isRunning() || start(ignored))
        m_link.configure(m_process->channel(), {static_cast<std::uint16_t>(port), timeout}, WaitMs);
    return 0;
}
