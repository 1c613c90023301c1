/*
 * Polls the driver bridge on a timer and turns each health report into a status text, a down flag
 * and a signal. serving() decides whether the timer runs; each tick calls healBridge() once, and
 * only an end or a restoration changes what is told.
 */
#include "bridgewatch.h"

#include <QTime>

namespace {

// "a ponte do driver terminou: ..." as the start of a sentence.
QString sentence(const QString &why)
{
    // An empty text is returned as it is, since front() needs at least one character.
    return why.isEmpty() ? why : why.front().toUpper() + why.mid(1);
}

} // namespace

BridgeWatch::BridgeWatch(UlmexLpt &driver, QObject *parent) : QObject(parent), m_driver(driver)
{
    m_timer.setInterval(LookEveryMs);
    connect(&m_timer, &QTimer::timeout, this, &BridgeWatch::look);
}

void BridgeWatch::serving(bool on)
{
    if (on) {
        // Only a start clears these; after a stop the last text and flag remain readable.
        m_said.clear();
        m_down = false;
    }
    if (on && m_driver.throughBridge())
        m_timer.start();
    else
        m_timer.stop();
}

void BridgeWatch::look()
{
    const DriverBridge::Health health = m_driver.healBridge();
    switch (health.state) {
    case DriverBridge::Health::State::Serving:
    case DriverBridge::Health::State::Waiting:
        return;
    case DriverBridge::Health::State::Ended:
        // State is set before the signal, so a directly connected slot that reads down() or said()
        // finds the new values.
        m_down = true;
        m_said = (health.failures == 1 ? tr("%1. Os terminais voltam com uma nova ponte, em instantes.")
                                       : tr("%1 (%2 vezes seguidas). Os terminais voltam com uma nova ponte."))
                     .arg(sentence(health.what))
                     .arg(health.failures);
        emit ended(health.what, health.failures);
        return;
    case DriverBridge::Health::State::Restored:
        m_down = false;
        m_said = tr("Uma nova ponte do driver atende desde %1 (%2).")
                     .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), health.what);
        emit restored(health.what, health.failures);
        return;
    }
}
