/*
 * Carries price lookups to a worker thread and back through queued signals. The ask method fills
 * the terminal's pending entry and signals the worker, whose reply reaches answered and is only
 * stored there. The next linesToShow call turns it into display lines and closes the entry.
 */
#include "pricelookups.h"

#include "productcatalog.h"

CatalogWorker::CatalogWorker(QString source) : m_source(std::move(source)) {}

CatalogWorker::~CatalogWorker() = default;

void CatalogWorker::find(int terminal, quint64 id, const QString &typedCode)
{
    // Made at the first lookup, not in the constructor, which runs on the creator's thread: a Qt
    // SQL connection belongs to the thread that opened it.
    if (!m_catalog)
        m_catalog = std::make_unique<ProductCatalog>(m_source);
    emit found(terminal, id, m_catalog->find(typedCode));
}

PriceLookups::PriceLookups(QString source) : m_source(std::move(source))
{
    qRegisterMetaType<Lookup>();
    auto *worker = new CatalogWorker(m_source);
    worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(this, &PriceLookups::findRequested, worker, &CatalogWorker::find);
    connect(worker, &CatalogWorker::found, this, &PriceLookups::answered);
    m_thread.setObjectName(QStringLiteral("catalogo"));
    m_thread.start();
}

PriceLookups::~PriceLookups()
{
    m_thread.quit();
    m_thread.wait();
}

QString PriceLookups::check() const
{
    return ProductCatalog(m_source).open();
}

void PriceLookups::ask(int terminal, const QString &typedCode)
{
    Pending &pending = m_pending.at(terminal);
    pending = Pending{++m_lastId, typedCode, {}, false, std::nullopt, true};
    pending.since.start();
    emit findRequested(terminal, pending.id, typedCode);
}

void PriceLookups::answered(int terminal, quint64 id, const Lookup &lookup)
{
    Pending &pending = m_pending.at(terminal);
    // A newer ask replaces the entry and its id, so the reply for the earlier code no longer
    // matches.
    if (pending.active && pending.id == id)
        pending.answer = lookup;
}

std::optional<TerminalLines> PriceLookups::linesToShow(int terminal)
{
    Pending &pending = m_pending.at(terminal);
    if (!pending.active)
        return std::nullopt;
    // Looked at before the clock: a stored answer is still shown by a pass at 3100 ms, past
    // GiveUpMs.
    if (pending.answer) {
        pending.active = false;
        return linesFor(pending.code, *pending.answer);
    }
    const qint64 elapsed = pending.since.elapsed();
    if (elapsed >= GiveUpMs) {
        pending.active = false;
        return unavailableLines(pending.code);
    }
    if (elapsed >= WaitingMs && !pending.waitingShown) {
        pending.waitingShown = true;
        return waitingLines(pending.code);
    }
    return std::nullopt;
}
