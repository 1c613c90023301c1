#include "bridgewatch.h"

BridgeWatch::BridgeWatch(UlmexLpt &driver, QObject *parent) : QObject(parent), m_driver(driver)
{
    m_timer.setInterval(LookEveryMs);
    connect(&m_timer, &QTimer::timeout, this, &BridgeWatch::look);
}

void BridgeWatch::serving(bool on)
{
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
        emit ended(health.what, health.failures);
        return;
    case DriverBridge::Health::State::Restored:
        emit restored(health.what, health.failures);
        return;
    }
}
