#include "stores.h"

#include "catalogo/conexao/catalogsource.h"
#include "catalogo/consulta/productcatalog.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int steadyRounds = 5;
constexpr int steadyPeriodMs = 2000;
constexpr int burstLookups = 10;

struct Latencies
{
    std::mutex lock;
    std::vector<qint64> steady, burst;
    std::atomic<int> failures = 0;
    std::atomic<int> lateLogins = 0; // connections not made by the start's deadline
    QString firstFailure;            // why, for the report's reader; guarded by lock

    void failed(const QString &why)
    {
        ++failures;
        const std::lock_guard guard(lock);
        if (firstFailure.isEmpty())
            firstFailure = why;
    }
};

void percentiles(std::vector<qint64> &ns, double &p50Us, double &p99Us)
{
    if (ns.empty())
        return;
    std::sort(ns.begin(), ns.end());
    p50Us = ns[ns.size() / 2] / 1000.0;
    p99Us = ns[ns.size() * 99 / 100] / 1000.0;
}

// One store: opens its connection, waits for the others, then its steady
// rounds (each at its own offset within the period) and its burst.
void store(int index, int stores, const QString &url, const QString &code, std::latch &ready, Latencies &out)
{
    ProductCatalog catalog(url, nullptr, std::nullopt);
    if (const QString problem = catalog.open(); !problem.isEmpty())
        ++out.lateLogins; // no lookup yet: the next carries the login on
    ready.arrive_and_wait();
    const auto lookup = [&](std::vector<qint64> &into) {
        QElapsedTimer clock;
        clock.start();
        if (const Lookup found = catalog.find(code); found.result != Lookup::Result::Found)
            out.failed(found.error);
        const qint64 ns = clock.nsecsElapsed();
        const std::lock_guard guard(out.lock);
        into.push_back(ns);
    };
    QElapsedTimer since;
    since.start();
    const qint64 offsetMs = steadyPeriodMs * index / stores;
    for (int round = 0; round < steadyRounds; ++round) {
        const qint64 due = offsetMs + round * steadyPeriodMs;
        QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, due - since.elapsed())));
        lookup(out.steady);
    }
    QThread::msleep(
        static_cast<unsigned long>(std::max<qint64>(0, steadyRounds * steadyPeriodMs + 500 - since.elapsed())));
    for (int i = 0; i < burstLookups; ++i)
        lookup(out.burst);
}

// The most client connections to the catalogue's database the server held,
// looked at every 50 ms until `done`.
int peakConnections(const QString &serverUrl, const std::atomic<bool> &done)
{
    PgConnection server(CatalogSource::parse(serverUrl).params);
    if (!server.open(5000))
        return -1;
    int peak = 0;
    CatalogRows rows;
    while (!done) {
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

StoresFigures measureStores(const QString &url, const QString &serverUrl, int stores, qint64 code)
{
    Latencies latencies;
    std::latch ready(stores);
    std::atomic<bool> done = false;
    int peak = 0;
    std::thread counter([&] { peak = peakConnections(serverUrl, done); });
    std::vector<std::thread> threads;
    for (int i = 0; i < stores; ++i)
        threads.emplace_back(store, i, stores, url, QString::number(code), std::ref(ready), std::ref(latencies));
    for (std::thread &thread : threads)
        thread.join();
    done = true;
    counter.join();

    StoresFigures figures;
    percentiles(latencies.steady, figures.steadyP50Us, figures.steadyP99Us);
    percentiles(latencies.burst, figures.burstP50Us, figures.burstP99Us);
    figures.serverConnections = peak;
    figures.failures = latencies.failures;
    figures.lateLogins = latencies.lateLogins;
    if (!latencies.firstFailure.isEmpty())
        std::fprintf(stderr, "%d stores at %s: %d unanswered, the first: %s\n", stores, qPrintable(url),
                     figures.failures, qPrintable(latencies.firstFailure));
    return figures;
}
