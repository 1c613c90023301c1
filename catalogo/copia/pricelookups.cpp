/*
 * Looks up prices for the terminals without blocking the thread that asks. PriceLookups keeps one
 * pending question per terminal and sends it by signal to a CatalogWorker on another thread, which
 * tries the catalogue and, when that is out of reach, the local copy. The answer returns by signal
 * and waits in m_pending until linesToShow() is called for the terminal. Both sides share
 * m_latest, by which the worker skips replaced questions, and m_leaving, which tells its work to
 * stop.
 */
#include "catalogo/copia/pricelookups.h"

#include "catalogo/consulta/productcatalog.h"
#include "catalogo/copia/copystamp.h"

#include <QCoreApplication>

CatalogWorker::CatalogWorker(QString source, std::optional<ScaleLabelLayout> labels, QString localCopy,
                             int copyMaxAgeDays, QString store, const LatestAsked &latest,
                             const std::atomic<bool> &leaving, std::shared_ptr<ServerLoan> loan)
    : m_source(std::move(source)),
      m_labels(std::move(labels)),
      m_localCopy(std::move(localCopy)),
      m_copyMaxAgeDays(copyMaxAgeDays),
      m_store(std::move(store)),
      m_latest(latest),
      m_leaving(leaving),
      m_loan(std::move(loan))
{
    // The door only queues lend(), so the connection is handed over on the worker's thread,
    // between lookups, whichever thread calls the door.
    if (m_loan)
        m_loan->setDoor([this] { QMetaObject::invokeMethod(this, &CatalogWorker::lend, Qt::QueuedConnection); });
}

CatalogWorker::~CatalogWorker()
{
    // The door captures this worker, so it is taken away before the worker is gone.
    if (m_loan)
        m_loan->setDoor({});
}

void CatalogWorker::find(int terminal, quint64 id, const QString &typedCode)
{
    // Questions pile up behind a slow lookup; those since replaced by ask() or cancelled by
    // dropAll() are skipped here without an answer.
    if (m_latest.at(terminal) != id)
        return;
    // Made at first use, because the constructor still runs on the creator's thread, before
    // moveToThread().
    if (!m_catalog)
        m_catalog = std::make_unique<ProductCatalog>(m_source, &m_leaving, m_labels, m_store);
    // With a copy to fall back on, the catalogue gets CopyAnswerMs less, so that the copy can
    // still answer before linesToShow() gives up.
    const Lookup lookup = m_localCopy.isEmpty() ? m_catalog->find(typedCode)
                                                : m_catalog->find(typedCode, PriceLookups::GiveUpMs - CopyAnswerMs);
    const bool askCopy = lookup.result == Lookup::Result::Unavailable && m_catalog->outOfReach()
                         && !m_localCopy.isEmpty();
    emit found(terminal, id, typedCode, askCopy ? fromCopy(typedCode, lookup) : lookup);
}

// The local copy's answer, when it has one, as of when it was last found
// current; none from a copy older than its largest age (its prices may be
// long gone), and the lookup says why.
Lookup CatalogWorker::fromCopy(const QString &typedCode, const Lookup &unanswered)
{
    // Read before the lookup: if the copy is replaced in between, its answer carries the older
    // time, not one that is too new.
    const CopyStamp stamp = CopyStamp::of(m_localCopy);
    const QDateTime currentAt = stamp.checked;
    if (!currentAt.isValid())
        return unanswered;
    if (stamp.olderThan(m_copyMaxAgeDays)) {
        Lookup tooOld = unanswered;
        tooOld.error = QCoreApplication::translate("PriceLookups", "%1; a cópia local, de %2, passou de %3 dias "
                                                                   "(copia-idade-maxima) e não responde")
                           .arg(unanswered.error, currentAt.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")))
                           .arg(m_copyMaxAgeDays);
        return tooOld;
    }
    if (!m_copy)
        m_copy = std::make_unique<ProductCatalog>(m_localCopy, &m_leaving, m_labels, m_store);
    Lookup copied = m_copy->find(typedCode);
    // When the copy fails as well, the first lookup's error is the one reported.
    if (copied.result == Lookup::Result::Unavailable)
        return unanswered;
    copied.copyCurrentAt = currentAt;
    return copied;
}

void CatalogWorker::describe()
{
    if (!m_catalog)
        m_catalog = std::make_unique<ProductCatalog>(m_source, &m_leaving, m_labels, m_store);
    // Taken before the summary, so a change in between still differs at the next watch() and is
    // described then.
    m_described = m_catalog->version();
    CatalogSummary summary = m_catalog->summary();
    summary.messages = m_catalog->idleMessages();
    emit described(summary);
}

void CatalogWorker::lend()
{
    m_loan->lend(m_catalog ? m_catalog->serverConnection() : nullptr);
}

void CatalogWorker::watch()
{
    if (m_catalog && m_catalog->version() != m_described)
        describe();
}

PriceLookups::PriceLookups(QString source, std::optional<ScaleLabelLayout> labels, QString localCopy,
                           int copyMaxAgeDays, QString store)
    : m_source(std::move(source)),
      m_store(store)
{
    // Arguments of signals between threads are copied into events, for which these types must be
    // registered.
    qRegisterMetaType<Lookup>();
    qRegisterMetaType<CatalogSummary>();
    auto *worker = new CatalogWorker(m_source, std::move(labels), std::move(localCopy), copyMaxAgeDays,
                                     std::move(store), m_latest, m_leaving, m_loan);
    worker->moveToThread(&m_thread);
    // The worker has no parent, as moveToThread() requires, so the end of its thread is what
    // deletes it.
    connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(this, &PriceLookups::findRequested, worker, &CatalogWorker::find);
    connect(worker, &CatalogWorker::found, this, &PriceLookups::answered);
    connect(this, &PriceLookups::describeRequested, worker, &CatalogWorker::describe);
    connect(worker, &CatalogWorker::described, this, &PriceLookups::described);
    connect(this, &PriceLookups::watchRequested, worker, &CatalogWorker::watch);
    m_watch.setInterval(checksServer() ? WatchServerMs : WatchFileMs);
    connect(&m_watch, &QTimer::timeout, this, &PriceLookups::watchRequested);
    m_thread.setObjectName(QStringLiteral("catalogo"));
    m_thread.start();
}

PriceLookups::~PriceLookups()
{
    // The order matters: queued questions are voided, the running one is told to stop, and only
    // then are the threads waited for, since both use this object's members.
    dropAll();
    m_leaving = true;
    m_thread.quit();
    m_thread.wait();
    if (m_checking)
        m_checking->wait();
}

CatalogCheck PriceLookups::check() const
{
    // A catalogue of its own, not the worker's, so this can run on another thread; it blocks its
    // caller until done.
    return ProductCatalog(m_source, &m_leaving, ScaleLabelLayout::standard(), m_store).check();
}

bool PriceLookups::checksServer() const
{
    return CatalogSource::parse(m_source).kind == CatalogSource::Kind::PostgreSQL;
}

void PriceLookups::checkInBackground()
{
    if (m_checking && m_checking->isRunning())
        return;
    // reset() below deletes the old thread object, which must have fully ended by then.
    if (m_checking)
        m_checking->wait();
    m_checking.reset(QThread::create([this] {
        const CatalogCheck result = check();
        QMetaObject::invokeMethod(
            this, [this, result] { emit checked(result); }, Qt::QueuedConnection);
    }));
    m_checking->setObjectName(QStringLiteral("verificacao"));
    m_checking->start();
}

void PriceLookups::ask(int terminal, const QString &typedCode)
{
    Pending &pending = m_pending.at(terminal);
    // Replaces whatever the terminal was waiting for; the new id makes a late answer to the old
    // question fail the test in answered().
    pending = Pending{++m_lastId, typedCode, {}, false, std::nullopt, true};
    pending.since.start();
    // Set before the signal goes out, or the worker could still see the old id and skip this
    // question.
    m_latest.at(terminal) = pending.id;
    emit findRequested(terminal, pending.id, typedCode);
}

void PriceLookups::dropAll()
{
    m_watch.stop();
    for (int terminal = 0; terminal < Terminals; ++terminal) {
        m_pending.at(terminal).active = false;
        m_latest.at(terminal) = 0;
    }
}

void PriceLookups::describe()
{
    emit describeRequested();
    // The watch runs only from the first describe() on, and until dropAll().
    m_watch.start();
}

void PriceLookups::answered(int terminal, quint64 id, const QString &typedCode, const Lookup &lookup)
{
    // Sent for replaced questions too; only an answer to the current one is kept for display.
    emit lookedUp(terminal, typedCode, lookup);
    Pending &pending = m_pending.at(terminal);
    if (pending.active && pending.id == id)
        pending.answer = lookup;
}

std::optional<TerminalLines> PriceLookups::linesToShow(int terminal)
{
    Pending &pending = m_pending.at(terminal);
    if (!pending.active)
        return std::nullopt;
    // Looked at before the clock, so an answer that is already here is shown even when this call
    // comes after GiveUpMs. Clearing `active` makes each outcome come out once.
    if (pending.answer) {
        pending.active = false;
        emit settled(terminal, pending.code, *pending.answer);
        return linesFor(pending.code, *pending.answer, m_cardName);
    }
    const qint64 elapsed = pending.since.elapsed();
    if (elapsed >= GiveUpMs) {
        pending.active = false;
        emit settled(terminal, pending.code, unanswered());
        return unavailableLines(pending.code);
    }
    // The question stays active; waitingShown keeps later calls from returning the same lines
    // again.
    if (elapsed >= WaitingMs && !pending.waitingShown) {
        pending.waitingShown = true;
        return waitingLines(pending.code);
    }
    return std::nullopt;
}

bool PriceLookups::awaiting(int terminal) const
{
    // Still true when the answer has arrived but linesToShow() has not yet returned it.
    return m_pending.at(terminal).active;
}
