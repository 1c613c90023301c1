/*
 * Collects lookups as they happen and sends them from a thread of its own, at random intervals
 * around the given one, over a connection borrowed from ServerLoan. Recording and taking share
 * m_recorded under a lock, so no lookup is counted twice or lost between them. What cannot be sent
 * in time, or is left at destruction, is handed to the sender to keep.
 */
#include "rede/networkreporter.h"

#include "catalogo/copia/serverloan.h"
#include "rede/reportsender.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QRandomGenerator>

namespace {

// The wait is cut into slices so that the destructor is held up by about this long, not by a whole
// interval.
constexpr int sliceMs = 50;

} // namespace

NetworkReporter::NetworkReporter(std::shared_ptr<ServerLoan> loan, const QString &store, const QString &pendingFile,
                                 int intervalMs)
    : m_loan(std::move(loan)),
      m_sender(std::make_unique<ReportSender>(store, pendingFile))
{
    m_thread.reset(QThread::create([this, intervalMs] {
        while (!m_leaving) {
            for (QDeadlineTimer next(nextWaitMs(intervalMs)); !m_leaving && !next.hasExpired();)
                QThread::msleep(sliceMs);
            if (m_leaving)
                break;
            const QString problem = report();
            // Queued, so that sent is emitted on this object's thread and not on the worker.
            QMetaObject::invokeMethod(
                this, [this, problem] { emit sent(problem); }, Qt::QueuedConnection);
        }
    }));
    m_thread->setObjectName(QStringLiteral("relatorio-rede"));
    m_thread->start();
}

NetworkReporter::~NetworkReporter()
{
    // The order matters: once the thread has ended nothing else uses m_sender, and the last counts
    // can be kept.
    m_leaving = true;
    m_thread->wait();
    m_sender->keep(take());
}

// What was recorded goes on the lent connection; when it was not lent in
// time, it waits in the file with the rest.
QString NetworkReporter::report()
{
    // Taking empties the record, so from here these counts must be either sent or kept.
    const StoreCounts recorded = take();
    QString problem;
    if (m_loan->borrow([&](PgConnection *server) { problem = m_sender->send(recorded, server); }, LoanWaitMs,
                       m_leaving))
        return problem;
    problem = QCoreApplication::translate("NetworkReporter",
                                          "as consultas não deixaram a conexão com o servidor livre a tempo");
    if (!m_sender->keep(recorded))
        problem += QCoreApplication::translate("NetworkReporter", "; o relatório não pôde ser guardado");
    return problem;
}

void NetworkReporter::record(int terminal, const QString &code, const Lookup &lookup)
{
    const QMutexLocker locked(&m_lock);
    m_recorded.add(terminal, lookup.result, code, QDateTime::currentDateTimeUtc());
}

int NetworkReporter::nextWaitMs(int intervalMs)
{
    // For an interval of 60000 this gives 30000 to 90000, averaging the interval, so stores
    // started together do not all report at once.
    return intervalMs / 2 + static_cast<int>(QRandomGenerator::global()->bounded(intervalMs + 1));
}

void NetworkReporter::serving(bool running)
{
    m_serving = running;
}

StoreCounts NetworkReporter::take()
{
    const QMutexLocker locked(&m_lock);
    // The heartbeat is added at the moment of taking, so a report carries one even when nothing
    // was looked up.
    if (m_serving)
        m_recorded.beat(QDateTime::currentDateTimeUtc());
    return std::exchange(m_recorded, {});
}
