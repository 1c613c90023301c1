/*
 * Calls LocalCopy::refresh() in a loop on a private thread and hands each result to the keeper's
 * own thread as a queued signal.
 */
#include "catalogo/copia/copykeeper.h"

#include "catalogo/copia/localcopy.h"

#include <QDeadlineTimer>

namespace {

constexpr int sliceMs = 50;

} // namespace

CopyKeeper::CopyKeeper(const QString &server, const QString &file, int intervalMs, const QString &store) : m_file(file)
{
    m_thread.reset(QThread::create([this, server, file, intervalMs, store] {
        LocalCopy copy(server, file, &m_leaving, store);
        while (!m_leaving) {
            const QString problem = copy.refresh();
            if (m_leaving)
                break;
            QMetaObject::invokeMethod(
                this, [this, problem] { emit refreshed(problem); }, Qt::QueuedConnection);
            // Slept in slices, so that leaving is noticed within about 50 ms instead of a whole
            // interval.
            for (QDeadlineTimer next(intervalMs); !m_leaving && !next.hasExpired();)
                QThread::msleep(sliceMs);
        }
    }));
    m_thread->setObjectName(QStringLiteral("copia-local"));
    m_thread->start();
}

CopyKeeper::~CopyKeeper()
{
    // Set before wait(), or the loop would not end; the thread uses this object's members until
    // then.
    m_leaving = true;
    m_thread->wait();
}
