#include "driverbridge.h"

bool DriverBridge::start(QString &error)
{
    m_process = std::make_unique<BridgeProcess>();
    return m_process->start(m_driverPath, error);
}

// The bridge ends when its connection closes: one that is connected is
// configured again over that connection; the one started by the load is
// connected to; any other (ended, killed, or not answering) is replaced by a
// new one. Like every library's, the configuration's result is not used.
int DriverBridge::configLpt(short port, short timeout)
{
    const Wire::Configuration settings{static_cast<std::uint16_t>(port), timeout};
    if (m_link.reconfigure(settings))
        return 0;
    if (!m_link.isConfigured() && m_process && m_process->isRunning() && connect(settings))
        return 0;
    QString ignored;
    if (start(ignored))
        connect(settings);
    return 0;
}

bool DriverBridge::connect(Wire::Configuration settings)
{
    m_link.configure(m_process->channel(), settings, WaitMs);
    return m_link.isConnected();
}
