#include "rede/networkreporter.h"

#include "rede/reportsender.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QRandomGenerator>

namespace {

constexpr int sliceMs = 50;

} // namespace

NetworkReporter::NetworkReporter(const QString &server, const QString &store, const QString &pendingFile,
                                 int intervalMs)
    : m_sender(std::make_unique<ReportSender>(server, store, pendingFile, &m_leaving))
{
    m_thread.reset(QThread::create([this, intervalMs] {
        while (!m_leaving) {
            for (QDeadlineTimer next(nextWaitMs(intervalMs)); !m_leaving && !next.hasExpired();)
                QThread::msleep(sliceMs);
            if (m_leaving)
                break;
            const QString problem = m_sender->send(take());
            QMetaObject::invokeMethod(
                this, [this, problem] { emit sent(problem); }, Qt::QueuedConnection);
        }
    }));
    m_thread->setObjectName(QStringLiteral("relatorio-rede"));
    m_thread->start();
}

NetworkReporter::~NetworkReporter()
{
    m_leaving = true;
    m_thread->wait();
    m_sender->keep(take());
}

void NetworkReporter::record(int terminal, const QString &code, const Lookup &lookup)
{
    const QMutexLocker locked(&m_lock);
    m_recorded.add(terminal, lookup.result, code, QDateTime::currentDateTimeUtc());
}

int NetworkReporter::nextWaitMs(int intervalMs)
{
    return intervalMs / 2 + static_cast<int>(QRandomGenerator::global()->bounded(intervalMs + 1));
}

void NetworkReporter::serving(bool running)
{
    m_serving = running;
}

StoreCounts NetworkReporter::take()
{
    const QMutexLocker locked(&m_lock);
    if (m_serving)
        m_recorded.beat(QDateTime::currentDateTimeUtc());
    return std::exchange(m_recorded, {});
}
