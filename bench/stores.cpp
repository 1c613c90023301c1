#include "stores.h"

#include "catalogo/conexao/catalogsource.h"
#include "catalogo/consulta/productcatalog.h"
#include "catalogo/copia/serverloan.h"
#include "rede/networkreporter.h"

#include <libpq-fe.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int steadyPeriodMs = 2000;
constexpr int burstLookups = 10;

struct Latencies
{
    std::mutex lock;
    std::vector<qint64> steady, burst;
    std::atomic<int> failures = 0;
    std::atomic<int> lateLogins = 0; // connections not made by the start's deadline
    double allInMs = 0;              // guarded by lock
    QString firstFailure;            // why, for the report's reader; guarded by lock

    void failed(const QString &why)
    {
        ++failures;
        const std::lock_guard guard(lock);
        if (firstFailure.isEmpty())
            firstFailure = why;
    }
};

// Sorts in place and leaves the outputs untouched when there are no samples. With 250 samples it
// picks indexes 125 and 247.
void percentiles(std::vector<qint64> &ns, double &p50Us, double &p99Us)
{
    if (ns.empty())
        return;
    std::sort(ns.begin(), ns.end());
    p50Us = ns[ns.size() / 2] / 1000.0;
    p99Us = ns[ns.size() * 99 / 100] / 1000.0;
}

// One store's way of asking: connect (once in, or why not), then look up.
class StoreWay
{
public:
    virtual ~StoreWay() = default;
    virtual QString open() = 0;
    virtual QString find(const QString &code) = 0;
    // Between two lookups, outside their time.
    virtual void between() { }
};

// As the program: its catalogue, and its report when it sends one, on the
// catalogue's connection lent between two lookups, as the lookups' worker
// lends it.
class ProgramStore : public StoreWay
{
public:
    ProgramStore(const QString &url, const QString &store, const QString &pendingFile, int reportEveryMs)
        : m_catalog(url, nullptr, std::nullopt)
    {
        if (reportEveryMs > 0) {
            m_loan->setDoor([this] { m_asked = true; });
            m_reporter = std::make_unique<NetworkReporter>(m_loan, store, pendingFile, reportEveryMs);
            m_reporter->serving(true);
        }
    }
    void between() override
    {
        if (m_asked.exchange(false))
            m_loan->lend(m_catalog.serverConnection());
    }
    QString open() override { return m_catalog.open(); }
    QString find(const QString &code) override
    {
        const Lookup found = m_catalog.find(code);
        if (m_reporter)
            m_reporter->record(0, code, found);
        return found.result == Lookup::Result::Found ? QString() : found.error;
    }

private:
    ProductCatalog m_catalog;
    std::shared_ptr<ServerLoan> m_loan = std::make_shared<ServerLoan>();
    std::atomic<bool> m_asked = false;
    std::unique_ptr<NetworkReporter> m_reporter;
};

// libpq alone: a connection given libpq's own 10 s to be made (a pooler
// under a thousand logins may drop one), made again when lost, the chain's
// lookup sent unnamed, as through a pooler in transaction mode.
class LibpqStore : public StoreWay
{
public:
    explicit LibpqStore(const QString &url) : m_url(url.toUtf8() + "&connect_timeout=10") { }
    ~LibpqStore() override { PQfinish(m_db); }
    LibpqStore(const LibpqStore &) = delete;
    LibpqStore &operator=(const LibpqStore &) = delete;

    QString open() override
    {
        if (!m_db)
            m_db = PQconnectdb(m_url.constData());
        else if (PQstatus(m_db) != CONNECTION_OK)
            PQreset(m_db);
        return PQstatus(m_db) == CONNECTION_OK ? QString() : QString::fromUtf8(PQerrorMessage(m_db));
    }
    QString find(const QString &code) override
    {
        if (PQstatus(m_db) != CONNECTION_OK) {
            if (QString problem = open(); !problem.isEmpty())
                return problem;
        }
        const QByteArray text = code.toUtf8();
        const char *parameter = text.constData();
        PGresult *result = PQexecParams(m_db, "SELECT descricao, preco_centavos FROM produtos WHERE codigo = $1", 1,
                                        nullptr, &parameter, nullptr, nullptr, 0);
        const bool found = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1;
        PQclear(result);
        return found ? QString() : QString::fromUtf8(PQerrorMessage(m_db));
    }

private:
    QByteArray m_url;
    PGconn *m_db = nullptr;
};

// What the stores share: their latencies, and the moments all of them go by.
struct Run
{
    int stores = 0;
    QString code;
    QElapsedTimer since; // from the start, every store's clock
    std::latch allIn, burstDone;
    std::atomic<qint64> backAtMs = -1; // when the server was started again after the outage
    Latencies out;
    std::mutex lock;
    std::vector<qint64> backMs; // each store's first answer after it
    bool withOutage = false;
    int steadyRounds = 5;

    explicit Run(int count) : stores(count), allIn(count), burstDone(count) { }
};

void sleepUntilMs(const Run &run, qint64 due)
{
    QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, due - run.since.elapsed())));
}

// Once the server is back, a lookup every two seconds until one is answered
// (within a minute of it).
void comeBack(StoreWay &way, qint64 offsetMs, Run &run)
{
    for (qint64 due = run.since.elapsed() + offsetMs;; due += steadyPeriodMs) {
        sleepUntilMs(run, due);
        const qint64 back = run.backAtMs;
        const bool answered = way.find(run.code).isEmpty();
        way.between();
        if (back >= 0 && answered) {
            const std::lock_guard guard(run.lock);
            run.backMs.push_back(run.since.elapsed() - back);
            return;
        }
        if (back >= 0 && run.since.elapsed() - back > 60000)
            return;
    }
}

// One store: logs in, waits for the others, then its steady rounds (each at
// its own offset within the period), its burst, and the outage.
void store(int index, StoreWay &way, Run &run)
{
    for (bool first = true; !way.open().isEmpty() && run.since.elapsed() < 60000; first = false) {
        if (first)
            ++run.out.lateLogins; // the program's deadline passed: its next call carries the login on
        QThread::msleep(50);
    }
    {
        const std::lock_guard guard(run.out.lock);
        run.out.allInMs = std::max(run.out.allInMs, double(run.since.elapsed()));
    }
    run.allIn.arrive_and_wait();
    const qint64 startMs = run.since.elapsed();
    const auto lookup = [&](std::vector<qint64> &into) {
        QElapsedTimer clock;
        clock.start();
        if (const QString problem = way.find(run.code); !problem.isEmpty())
            run.out.failed(problem);
        const qint64 ns = clock.nsecsElapsed();
        way.between();
        const std::lock_guard guard(run.out.lock);
        into.push_back(ns);
    };
    const qint64 offsetMs = steadyPeriodMs * index / run.stores;
    for (int round = 0; round < run.steadyRounds; ++round) {
        sleepUntilMs(run, startMs + offsetMs + round * steadyPeriodMs);
        lookup(run.out.steady);
    }
    sleepUntilMs(run, startMs + run.steadyRounds * steadyPeriodMs + 500);
    for (int i = 0; i < burstLookups; ++i)
        lookup(run.out.burst);
    run.burstDone.count_down();
    if (run.withOutage)
        comeBack(way, offsetMs, run);
}

// The server stopped for the outage's seconds once every store's burst is
// done, then started again.
void makeOutage(const StoresOutage &outage, Run &run)
{
    run.burstDone.wait();
    QProcess::execute(outage.cluster, {QStringLiteral("stop"), outage.state});
    QThread::sleep(static_cast<unsigned long>(outage.seconds));
    QProcess::execute(outage.cluster, {QStringLiteral("again"), outage.state});
    run.backAtMs = run.since.elapsed();
}

// The most client connections to the catalogue's database the server held,
// looked at every 50 ms until `done`.
int peakConnections(const QString &serverUrl, const std::atomic<bool> &done)
{
    PgConnection server(CatalogSource::parse(serverUrl).params);
    // -1 tells "couldn't count" apart from a count of 0.
    if (!server.open(5000))
        return -1;
    int peak = 0;
    CatalogRows rows;
    while (!done) {
        // The counter leaves its own connection out; a query that fails just skips that sample.
        if (server.run(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE backend_type = 'client backend' "
                                      "AND datname = 'lumicador' AND pid <> pg_backend_pid()"),
                       {}, rows, 2000)
            && !rows.isEmpty())
            peak = std::max(peak, rows.first().value(0).toInt());
        QThread::msleep(50);
    }
    return peak;
}

} // namespace

StoresFigures measureStores(const QString &url, const QString &serverUrl, int stores, qint64 code,
                            const StoresOptions &options)
{
    const std::optional<StoresOutage> &outage = options.outage;
    Run run(stores);
    run.code = QString::number(code);
    run.withOutage = outage.has_value();
    run.steadyRounds = options.steadyRounds;
    const QTemporaryDir pending;
    std::vector<std::unique_ptr<StoreWay>> ways;
    for (int i = 0; i < stores; ++i) {
        if (options.client == StoresClient::Program)
            ways.push_back(std::make_unique<ProgramStore>(
                url, QString::number(i), pending.filePath(QStringLiteral("%1.json").arg(i)), options.reportEveryMs));
        else
            ways.push_back(std::make_unique<LibpqStore>(url));
    }
    std::atomic<bool> done = false;
    int peak = 0;
    std::thread counter([&] { peak = peakConnections(serverUrl, done); });
    run.since.start();
    std::vector<std::thread> threads;
    for (int i = 0; i < stores; ++i)
        threads.emplace_back(store, i, std::ref(*ways[i]), std::ref(run));
    if (outage)
        threads.emplace_back(makeOutage, std::cref(*outage), std::ref(run));
    for (std::thread &thread : threads)
        thread.join();
    done = true;
    counter.join();

    StoresFigures figures;
    percentiles(run.out.steady, figures.steadyP50Us, figures.steadyP99Us);
    percentiles(run.out.burst, figures.burstP50Us, figures.burstP99Us);
    figures.serverConnections = peak;
    figures.failures = run.out.failures;
    figures.lateLogins = run.out.lateLogins;
    figures.allInMs = run.out.allInMs;
    if (outage) {
        figures.neverBack = stores - static_cast<int>(run.backMs.size());
        figures.lastBackMs = run.backMs.empty() ? 0 : double(*std::max_element(run.backMs.begin(), run.backMs.end()));
    }
    if (!run.out.firstFailure.isEmpty())
        std::fprintf(stderr, "%d stores at %s: %d unanswered, the first: %s\n", stores, qPrintable(url),
                     figures.failures, qPrintable(run.out.firstFailure));
    return figures;
}
