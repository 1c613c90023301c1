/*
 * Words the bridge's end from its exit status and code; the unsigned cast makes a negative code
 * such as -1073741819 read as 0xc0000005.
 */
#include "bridgeprocess.h"

#include <QCoreApplication>

QString BridgeProcess::howItEnded() const
{
    const quint32 code = static_cast<quint32>(m_process.exitCode());
    if (m_process.exitStatus() == QProcess::CrashExit)
        return QCoreApplication::translate("UlmexLpt", "caiu (código 0x%1)").arg(code, 8, 16, QLatin1Char('0'));
    return QCoreApplication::translate("UlmexLpt", "saiu com o código %1 (0x%2)")
        .arg(m_process.exitCode())
        .arg(code, 8, 16, QLatin1Char('0'));
}
