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
    m_settings = settings;
    m_problem.clear();
    m_failures = 0;
    m_servingSince.start();
    if (m_link.reconfigure(settings))
        return 0;
    if (!m_link.isConfigured() && m_process && m_process->isRunning() && connect(settings))
        return 0;
    replaceWith(settings);
    return 0;
}

// A new bridge in the place of the one there is, connected and configured;
// false, with problem() saying why, when it cannot start or does not answer.
bool DriverBridge::replaceWith(Wire::Configuration settings)
{
    m_process.reset(); // ends what is left of the old one
    QString failure;
    if (!start(failure)) {
        m_problem = QCoreApplication::translate("UlmexLpt", "a ponte do driver não pôde ser iniciada: %1").arg(failure);
        return false;
    }
    if (!connect(settings)) {
        m_problem = QCoreApplication::translate("UlmexLpt", "a ponte do driver (%1) não respondeu à configuração da "
                                                            "porta em %2 s; o driver pode estar travado")
                        .arg(BridgeProcess::programName())
                        .arg(WaitMs / 1000);
        return false;
    }
    return true;
}

bool DriverBridge::connect(Wire::Configuration settings)
{
    return m_link.configure(m_process->channel(), settings, WaitMs, m_process->processId()) && m_link.isConnected();
}

DriverBridge::Health DriverBridge::heal()
{
    if (!m_settings)
        return {}; // not configured yet: nothing to serve
    const bool ended = !m_process || !m_process->isRunning() || !m_link.isConnected()
                       || m_link.unansweredFor().count() >= StalledMs;
    if (!ended) {
        if (m_servingSince.isValid() && m_servingSince.elapsed() >= HealthyMs)
            m_failures = 0;
        return {};
    }
    if (!m_nextAttempt.hasExpired())
        return {Health::State::Waiting, {}, m_failures};
    const QString why = endedBecause();
    ++m_failures;
    const int pause = RetryPausesMs[std::min<std::size_t>(m_failures - 1, std::size(RetryPausesMs) - 1)];
    m_nextAttempt.setRemainingTime(pause);
    if (!replaceWith(*m_settings))
        return {Health::State::Ended,
                QCoreApplication::translate("UlmexLpt", "%1; %2; nova tentativa em %3 s")
                    .arg(why, m_problem)
                    .arg(pause / 1000),
                m_failures};
    m_servingSince.start();
    return {Health::State::Restored, why, m_failures};
}

// Why the bridge is being replaced, for the log: how it ended, or that it
// stopped answering.
QString DriverBridge::endedBecause() const
{
    if (m_process && m_process->isRunning())
        return m_link.isConnected() ? QCoreApplication::translate("UlmexLpt", "a ponte do driver não responde há %1 s")
                                          .arg(m_link.unansweredFor().count() / 1000)
                                    : QCoreApplication::translate("UlmexLpt", "a conexão com a ponte do driver falhou");
    return m_process
               ? QCoreApplication::translate("UlmexLpt", "a ponte do driver terminou: %1").arg(m_process->howItEnded())
               : QCoreApplication::translate("UlmexLpt", "a ponte do driver não está em execução");
}
