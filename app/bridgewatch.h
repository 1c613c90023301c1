#pragma once

#include "link/ulmexlpt.h"

#include <QObject>
#include <QString>
#include <QTimer>

// While the service runs through the driver bridge, looks at the bridge once
// a second and has it replaced when it has ended or stopped answering
// (DriverBridge::heal). What happened goes out as signals, for the log and
// the window, which writes the displays anew once a bridge is back; nothing
// is asked of a person (a service has nobody at the screen).
class BridgeWatch : public QObject
{
    Q_OBJECT

public:
    static constexpr int LookEveryMs = 1000;

    explicit BridgeWatch(UlmexLpt &driver, QObject *parent = nullptr);

    // Looks while `on`, when the driver is hosted by the bridge. A start
    // forgets what was said of the bridges before.
    void serving(bool on);

    // For the status line: what happened to the bridge since the service
    // started (empty when nothing did), and whether the terminals wait for a
    // new bridge now.
    QString said() const { return m_said; }
    bool down() const { return m_down; }

signals:
    // The bridge ended or stopped answering, `failures` times in a row; what
    // was tried is said in `why`.
    void ended(const QString &why, int failures);
    // A new bridge serves, after `why` (the `failures`-th end in a row).
    void restored(const QString &why, int failures);

private:
    void look();

    UlmexLpt &m_driver;
    QTimer m_timer;
    QString m_said;
    bool m_down = false;
};
