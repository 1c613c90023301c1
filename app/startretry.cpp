/*
 * Keeps one single-shot timer and the notice that goes with it: schedule() sets both, cancel()
 * clears both, and due() tells the owner to try again.
 */
#include "startretry.h"

#include <QDateTime>

StartRetry::StartRetry(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(IntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &StartRetry::due);
}

void StartRetry::schedule(const QString &reason)
{
    // Starting a running timer begins the full wait again.
    m_timer.start();
    const QDateTime next = QDateTime::currentDateTime().addMSecs(m_timer.interval());
    m_notice = tr("O serviço não foi iniciado: %1 Nova tentativa às %2.")
                   .arg(reason.trimmed(), next.toString(QStringLiteral("HH:mm:ss")));
}

void StartRetry::cancel()
{
    m_timer.stop();
    m_notice.clear();
}
