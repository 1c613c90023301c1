/*
 * Starts nothing: start() puts a message in `error` and returns false, so channel() stays empty on
 * this platform.
 */
#include "bridgeprocess.h"

#include <QCoreApplication>

BridgeProcess::~BridgeProcess() = default;

bool BridgeProcess::start(const QString &, QString &error)
{
    error = QCoreApplication::translate("UlmexLpt", "a ponte só existe na versão para Windows");
    return false;
}

QString BridgeProcess::programName()
{
    return QStringLiteral("lumicador-ponte");
}
