#pragma once

#include "catalogo/consulta/lookup.h"
#include "rede/storecounts.h"

#include <QMutex>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

class ReportSender;

// A store's report to the head office, about once a minute on a thread of
// its own (see ReportSender): the lookups settled since the last report and,
// while the service runs, a heartbeat. Each wait is drawn between half the
// interval and half as long again, so that a chain's stores started together
// (an update, a power cut) neither log in nor report in step. Ends at once
// when destroyed, whatever the server does; what was not sent then waits in
// the file for the next start.
class NetworkReporter : public QObject
{
    Q_OBJECT

public:
    static constexpr int IntervalMs = 60 * 1000;

    NetworkReporter(const QString &server, const QString &store, const QString &pendingFile,
                    int intervalMs = IntervalMs);
    ~NetworkReporter() override;

    // A lookup a terminal (0, 1) showed.
    void record(int terminal, const QString &code, const Lookup &lookup);
    // Whether the service runs: the reports then say the store is serving.
    void serving(bool running);
    // The wait before the next report, around `intervalMs`.
    static int nextWaitMs(int intervalMs);

signals:
    // After each report: empty when everything went, otherwise why not.
    void sent(const QString &problem);

private:
    StoreCounts take();

    QMutex m_lock;
    StoreCounts m_recorded; // since the last report; guarded by m_lock
    std::atomic<bool> m_serving = false;
    std::atomic<bool> m_leaving = false;
    std::unique_ptr<ReportSender> m_sender; // used by the thread while it runs
    std::unique_ptr<QThread> m_thread;
};
