#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// Where nobody at a kiosk would answer a dialog (the service started at
// login), a refused start is tried again every 30 s, the reason said in the
// window's status line meanwhile.
class StartRetry : public QObject
{
    Q_OBJECT

public:
    static constexpr int IntervalMs = 30'000;

    explicit StartRetry(QObject *parent = nullptr);

    bool enabled = false; // off: a refused start is told in a dialog instead

    // Schedules the next try after a start refused for `reason`.
    void schedule(const QString &reason);
    // No try is due any more (the service started, or the program ends).
    void cancel();
    // What the status line says while a try is due; empty otherwise.
    QString notice() const { return m_notice; }
    bool pending() const { return m_timer.isActive(); }
    int dueInMs() const { return m_timer.remainingTime(); }

signals:
    void due();

private:
    QTimer m_timer;
    QString m_notice;
};
