#pragma once

#include "catalogo/consulta/lookup.h"
#include "rede/storecounts.h"

#include <QMutex>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

class ReportSender;
class ServerLoan;

// A store's report to the head office, about once a minute on a thread of
// its own (see ReportSender): the lookups settled since the last report and,
// while the service runs, a heartbeat. It goes on the catalogue's own
// connection, lent between two lookups (`loan`): a store logs in once. Each
// wait is drawn between half the interval and half as long again, so that a
// chain's stores started together (an update, a power cut) do not report in
// step. Ends at once when destroyed, or once a batch going ends (within its
// statements' deadlines); what was not sent then waits in the file for the
// next start.
class NetworkReporter : public QObject
{
    Q_OBJECT

public:
    static constexpr int IntervalMs = 60 * 1000;

    // How long a report waits for the lookups to lend the connection.
    static constexpr int LoanWaitMs = 10 * 1000;

    NetworkReporter(std::shared_ptr<ServerLoan> loan, const QString &store, const QString &pendingFile,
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
    QString report();

    QMutex m_lock;
    StoreCounts m_recorded; // since the last report; guarded by m_lock
    std::atomic<bool> m_serving = false;
    std::atomic<bool> m_leaving = false;
    std::shared_ptr<ServerLoan> m_loan;
    std::unique_ptr<ReportSender> m_sender; // used by the thread while it runs
    std::unique_ptr<QThread> m_thread;
};
