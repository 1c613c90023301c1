#include "driverbridge.h"

#include <QCoreApplication>

bool DriverBridge::start(QString &error)
{
    m_process = std::make_unique<BridgeProcess>();
    return m_process->start(m_driverPath, error);
}

// The bridge ends when its connection closes: one that is connected is
// configured again over that connection; the one started by the load is
// connected to; any other (ended, killed, or not answering) is replaced by a
// new one. Like every library's, the configuration's result is not used; a
// bridge that takes no configuration is said in problem().
int DriverBridge::configLpt(short port, short timeout)
{
    const Wire::Configuration settings{static_cast<std::uint16_t>(port), timeout};
    m_problem.clear();
    if (m_link.reconfigure(settings))
        return 0;
    if (!m_link.isConfigured() && m_process && m_process->isRunning() && connect(settings))
        return 0;
    QString failure;
    if (!start(failure)) {
        m_problem = QCoreApplication::translate("UlmexLpt", "a ponte do driver não pôde ser iniciada: %1").arg(failure);
        return 0;
    }
    if (!connect(settings))
        m_problem = QCoreApplication::translate("UlmexLpt", "a ponte do driver (%1) não respondeu à configuração da "
                                                            "porta em %2 s; o driver pode estar travado")
                        .arg(BridgeProcess::programName())
                        .arg(WaitMs / 1000);
    return 0;
}

bool DriverBridge::connect(Wire::Configuration settings)
{
    return m_link.configure(m_process->channel(), settings, WaitMs) && m_link.isConnected();
}
