#include "catalog.h"

#include "bench/servercpu.h"
#include "bench/stores.h"
#include "catalogo/consulta/productcatalog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

constexpr qint64 productCount = 1000000;
constexpr int lookups = 20000;
constexpr qint64 scaleItems = productCount / 50;

// Twelve digits and their EAN-13 check digit.
qint64 withCheckDigit(qint64 twelve)
{
    int sum = 0;
    qint64 rest = twelve;
    for (int position = 0; position < 12; ++position, rest /= 10)
        sum += static_cast<int>(rest % 10) * (position % 2 == 0 ? 3 : 1);
    return twelve * 10 + (10 - sum % 10) % 10;
}

// The i-th product's code: an EAN-13 of Brazil's prefix with its check
// digit, the products in no order of their codes (7919 is prime to 10^9);
// one in fifty a scale item's short code (its PLU, 1 to 20000 in a million).
qint64 codeOf(qint64 i)
{
    if (i % 50 == 7)
        return 1 + i / 50;
    return withCheckDigit(789000000000 + (i * 7919 + 104729) % 1000000000);
}

// A scale's price label for an item, in the standard layout 2CCCCCCVVVVVD:
// the item's code in six digits, the price in five, the check digit.
qint64 labelOf(qint64 item, qint64 cents)
{
    return withCheckDigit(200000000000 + item * 100000 + cents);
}

qint64 itemOfLabel(qint64 label)
{
    return label / 1000000 % 1000000;
}

// What a run of lookups asks for: codes the catalogue has, one in ten not
// (falling between two that it has); only codes it has not; scale labels of
// its scale items.
enum class Asked { MostlyPresent, Absent, Labels };

qint64 askedCode(Asked asked, int i, QRandomGenerator &random)
{
    switch (asked) {
    case Asked::MostlyPresent:
        return codeOf(random.bounded(productCount) + (i % 10 == 0 ? productCount : 0));
    case Asked::Absent:
        return codeOf(random.bounded(productCount) + productCount);
    case Asked::Labels:
        break;
    }
    return labelOf(1 + random.bounded(scaleItems), 100 + random.bounded(99000));
}

// A store's description: 30 to 50 characters, accented, sometimes an inch mark.
QByteArray descriptionOf(qint64 i, QRandomGenerator &random)
{
    static const char *const words[] = {
        "Açúcar", "cristal", "orgânico",  "Feijão", "carioca", "tipo",  "Café",     "torrado",  "moído",      "Sabão",
        "em",     "pó",      "limão",     "Óleo",   "de",      "soja",  "refinado", "Macarrão", "espaguete",  "grano",
        "duro",   "Maçã",    "argentina", "Pão",    "francês", "Leite", "integral", "UHT",      "Detergente", "neutro"};
    QByteArray text = i % 100 == 3 ? QByteArray("TV LED 42\" Smart") : QByteArray();
    const int length = 26 + static_cast<int>(random.bounded(21)); // and the number after
    while (text.size() < length) {
        if (!text.isEmpty())
            text += ' ';
        text += words[random.bounded(static_cast<quint32>(std::size(words)))];
    }
    return text + ' ' + QByteArray::number(i % 1000);
}

// "1.234,56": thousands with dots, as exports write them.
QByteArray priceOf(quint32 cents)
{
    const QByteArray reais = QByteArray::number(cents / 100);
    QByteArray dotted;
    for (qsizetype at = 0; at < reais.size(); ++at) {
        if (at > 0 && (reais.size() - at) % 3 == 0)
            dotted += '.';
        dotted += reais[at];
    }
    return dotted + ',' + QByteArray::number(cents % 100).rightJustified(2, '0');
}

// Plain; with one inch mark more, in the first description (TV LED 42", a
// quote that opens no quoted field); or with a CR alone ending each line.
bool writeExport(const QString &path, qint64 productCount, ExportShape shape = ExportShape::Plain)
{
    QFile csv(path);
    if (!csv.open(QIODevice::WriteOnly))
        return false;
    QRandomGenerator random(2026);
    const char lineEnd = shape == ExportShape::CrOnly ? '\r' : '\n';
    QByteArray chunk = QByteArray("codigo;descricao;preco") + lineEnd;
    for (qint64 i = 0; i < productCount; ++i) {
        const quint32 cents = random.bounded(1u, 500000u);
        chunk += QByteArray::number(codeOf(i)) + (shape == ExportShape::InchMark && i == 0 ? ";TV LED 42\" " : ";")
                 + descriptionOf(i, random) + ';' + priceOf(cents) + lineEnd;
        if (chunk.size() > (1 << 20)) {
            csv.write(chunk);
            chunk.clear();
        }
    }
    return csv.write(chunk) >= 0;
}

// The command run under GNU time, for its CPU time and peak memory.
ProgramRun measured(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QTemporaryFile report;
    report.open();
    QProcess process;
    process.start(QStringLiteral("/usr/bin/time"), QStringList{QStringLiteral("-f"), QStringLiteral("%e %U %S %M"),
                                                               QStringLiteral("-o"), report.fileName(), program}
                                                       + arguments);
    if (!input.isEmpty()) {
        process.write(input);
        process.closeWriteChannel();
    }
    ProgramRun run;
    if (!process.waitForFinished(1200000) || process.exitCode() != 0)
        return run;
    const QList<QByteArray> figures = report.readAll().trimmed().split(' ');
    if (figures.size() != 4)
        return run;
    run.seconds = figures[0].toDouble();
    run.cpuSeconds = figures[1].toDouble() + figures[2].toDouble();
    run.peakMb = figures[3].toDouble() / 1024.0;
    return run;
}

// The command on the first processor only. On a machine of a few processors,
// a process moved from one to another midway sometimes costs half as much
// CPU again; an import and its floor are pinned alike.
ProgramRun measuredOnOneProcessor(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    return measured(QStringLiteral("taskset"),
                    QStringList{QStringLiteral("-c"), QStringLiteral("0"), program} + arguments, input);
}

// The floor of an import: sqlite3's .import into a bare table, then the
// unique index of its codes.
ProgramRun importFloor(const QString &folder, const QString &csv)
{
    const QString db = folder + QStringLiteral("/floor.db");
    QFile::remove(db);
    const ProgramRun run = measuredOnOneProcessor(QStringLiteral(IMPORT_FLOOR), {csv, db});
    QFile::remove(db);
    return run;
}

// The run of the median figure `by`; a failed run when any failed.
ProgramRun medianRun(std::vector<ProgramRun> runs, double ProgramRun::*by)
{
    if (std::any_of(runs.cbegin(), runs.cend(), [](const ProgramRun &run) { return run.seconds < 0; }))
        return {};
    std::sort(runs.begin(), runs.end(), [by](const ProgramRun &a, const ProgramRun &b) { return a.*by < b.*by; });
    return runs[runs.size() / 2];
}

// A run of the program and one of its floor in turns, three times each, each
// round started by the other: a machine that slows down for a while slows both
// alike. The median run of each, by the figure `by`.
std::pair<ProgramRun, ProgramRun> inTurns(const std::function<ProgramRun()> &program,
                                          const std::function<ProgramRun()> &floor, double ProgramRun::*by)
{
    constexpr int rounds = 3;
    std::vector<ProgramRun> programRuns, floorRuns;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 1)
            floorRuns.push_back(floor());
        programRuns.push_back(program());
        if (round % 2 == 0)
            floorRuns.push_back(floor());
    }
    return {medianRun(programRuns, by), medianRun(floorRuns, by)};
}

ImportSize importBesideFloor(const QString &folder, const QString &importer, const QString &csv, const QString &catalog,
                             qint64 products)
{
    const auto [import, floor] = inTurns(
        [&] {
            QFile::remove(catalog);
            return measuredOnOneProcessor(importer, {QStringLiteral("importar"), csv, catalog});
        },
        [&] { return importFloor(folder, csv); }, &ProgramRun::cpuSeconds);
    return {products, import, floor};
}

using Find = std::function<void(qint64 code)>;

struct Latency
{
    double p50Us = 0;
    double p99Us = 0;
};

// Times each way of looking up on the same random codes, as `asked`. Each first looks
// them all up once untimed, so that whoever comes first finds the same caches
// warm as whoever comes after; then the ways take a slice of the codes each in
// turns, so that a machine that slows down for a while slows them alike, each
// slice starting with the next way: the second to look a slice up finds the
// pages the first has just read (always second, a prepared sqlite3 lookup
// looked 1.16 times faster than the program instead of 1.05).
std::vector<Latency> timeLookupsInTurns(const std::vector<Find> &finds, Asked asked = Asked::MostlyPresent)
{
    std::vector<qint64> codes;
    QRandomGenerator random(7);
    for (int i = 0; i < lookups; ++i)
        codes.push_back(askedCode(asked, i, random));
    for (const Find &find : finds) {
        for (const qint64 code : codes)
            find(code);
    }
    constexpr int slices = 20;
    std::vector<std::vector<qint64>> nanoseconds(finds.size());
    QElapsedTimer clock;
    for (int slice = 0; slice < slices; ++slice) {
        for (std::size_t turn = 0; turn < finds.size(); ++turn) {
            const std::size_t way = (turn + static_cast<std::size_t>(slice)) % finds.size();
            for (int i = slice; i < lookups; i += slices) {
                clock.start();
                finds[way](codes[i]);
                nanoseconds[way].push_back(clock.nsecsElapsed());
            }
        }
    }
    std::vector<Latency> latencies;
    for (std::vector<qint64> &times : nanoseconds) {
        std::sort(times.begin(), times.end());
        latencies.push_back({times[times.size() / 2] / 1000.0, times[times.size() * 99 / 100] / 1000.0});
    }
    return latencies;
}

Find catalogFind(ProductCatalog &catalog)
{
    return [&catalog](qint64 code) { catalog.find(QString::number(code).rightJustified(14, u'0')); };
}

// The same codes straight through SQLite: one prepared statement, the code as
// the catalogue keeps it, the row read.
class RawSqliteLookup
{
public:
    explicit RawSqliteLookup(const QString &path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(m_db, "SELECT descricao, preco_centavos FROM produtos WHERE codigo = ?", -1, &m_statement,
                           nullptr);
    }
    ~RawSqliteLookup()
    {
        sqlite3_finalize(m_statement);
        sqlite3_close(m_db);
    }
    RawSqliteLookup(const RawSqliteLookup &) = delete;
    RawSqliteLookup &operator=(const RawSqliteLookup &) = delete;

    void operator()(qint64 code) const
    {
        const QByteArray text = QByteArray::number(code);
        sqlite3_bind_text(m_statement, 1, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(m_statement) == SQLITE_ROW) {
            sqlite3_column_text(m_statement, 0);
            sqlite3_column_int64(m_statement, 1);
        }
        sqlite3_reset(m_statement);
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
};

// The chain's lookup, and a store's with its own prices joined (store 12).
const char *const chainQuery = "SELECT descricao, preco_centavos FROM produtos WHERE codigo = $1";
const char *const storeQuery =
    "SELECT p.descricao, COALESCE(l.preco_centavos, p.preco_centavos), "
    "CASE WHEN l.codigo IS NULL THEN NULL ELSE l.preco_promocional_centavos END, "
    "CASE WHEN l.codigo IS NULL THEN NULL ELSE l.promocao_inicio END, "
    "CASE WHEN l.codigo IS NULL THEN NULL ELSE l.promocao_fim END "
    "FROM produtos p LEFT JOIN precos_loja l ON l.loja = '12' AND l.codigo = p.codigo WHERE p.codigo = $1";

// The same codes straight through libpq: the lookup's query for the code as
// the catalogue keeps it, prepared once (at the first lookup, after the
// bench's own tables are made), then run by its name with its parameter.
class RawPostgresLookup
{
public:
    RawPostgresLookup(const QString &socketFolder, const char *port, const char *query = chainQuery) : m_query(query)
    {
        const QByteArray host = socketFolder.toLocal8Bit();
        const char *keys[] = {"host", "port", "dbname", "user", nullptr};
        const char *values[] = {host.constData(), port, "lumicador", "postgres", nullptr};
        m_db = PQconnectdbParams(keys, values, 0);
    }
    ~RawPostgresLookup() { PQfinish(m_db); }
    RawPostgresLookup(const RawPostgresLookup &) = delete;
    RawPostgresLookup &operator=(const RawPostgresLookup &) = delete;

    void operator()(qint64 code) const
    {
        if (!m_prepared) {
            PQclear(PQprepare(m_db, "floor", m_query, 1, nullptr));
            m_prepared = true;
        }
        const QByteArray text = QByteArray::number(code);
        const char *parameter = text.constData();
        PQclear(PQexecPrepared(m_db, "floor", 1, &parameter, nullptr, nullptr, 0));
    }

    // A statement of the bench's own setting up.
    bool run(const char *sql) const
    {
        PGresult *result = PQexec(m_db, sql);
        const bool ran = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        return ran;
    }

private:
    PGconn *m_db = nullptr;
    const char *m_query;
    mutable bool m_prepared = false;
};

// A chain whose stores have prices of their own: 20 stores, each its own
// price for one product in ten.
bool addStorePrices(const RawPostgresLookup &raw)
{
    return raw.run("DROP TABLE IF EXISTS precos_loja")
           && raw.run(
               "CREATE TABLE precos_loja AS SELECT s::text AS loja, codigo, preco_centavos + s AS preco_centavos, "
               "NULL::bigint AS preco_promocional_centavos, NULL::text AS promocao_inicio, NULL::text AS promocao_fim "
               "FROM produtos, generate_series(1, 20) s WHERE right(codigo, 1) = '0'")
           && raw.run("ALTER TABLE precos_loja ADD PRIMARY KEY (loja, codigo)") && raw.run("ANALYZE precos_loja");
}

// Lookups over the Unix socket and over TCP, beside the same query straight
// through libpq on the socket; and a store's, with prices of its own.
void measurePostgresLookups(PostgresFigures &figures, const QString &overSocket, const QString &socketFolder)
{
    const RawPostgresLookup raw(socketFolder, "54329");
    const RawPostgresLookup rawStore(socketFolder, "54329", storeQuery);
    if (!addStorePrices(raw)) {
        figures.error = QStringLiteral("the stores' prices could not be made");
        return;
    }
    ProductCatalog socket(overSocket);
    ProductCatalog tcp(QStringLiteral("postgresql://postgres@127.0.0.1:54329/lumicador"));
    ProductCatalog store(overSocket, nullptr, ScaleLabelLayout::standard(), QStringLiteral("12"));
    for (ProductCatalog *catalog : {&socket, &tcp, &store}) {
        if (figures.error.isEmpty())
            figures.error = catalog->open();
    }
    if (!figures.error.isEmpty())
        return;
    const std::vector<Latency> latencies = timeLookupsInTurns(
        {catalogFind(socket), catalogFind(tcp), std::cref(raw), catalogFind(store), std::cref(rawStore)});
    figures.socketP50Us = latencies[0].p50Us;
    figures.socketP99Us = latencies[0].p99Us;
    figures.tcpP50Us = latencies[1].p50Us;
    figures.tcpP99Us = latencies[1].p99Us;
    figures.rawP50Us = latencies[2].p50Us;
    figures.rawP99Us = latencies[2].p99Us;
    figures.storeP50Us = latencies[3].p50Us;
    figures.storeP99Us = latencies[3].p99Us;
    figures.rawStoreP50Us = latencies[4].p50Us;
    figures.rawStoreP99Us = latencies[4].p99Us;
    const std::vector<Latency> absent = timeLookupsInTurns({catalogFind(socket), std::cref(raw)}, Asked::Absent);
    figures.absentP50Us = absent[0].p50Us;
    figures.absentP99Us = absent[0].p99Us;
    figures.rawAbsentP50Us = absent[1].p50Us;
    figures.rawAbsentP99Us = absent[1].p99Us;
}

// The run with what it cost the server added to its CPU time; a failed run
// when that cannot be read. A backend that ended is counted once the
// postmaster has waited for it, soon after its client is gone.
ProgramRun withServerCpu(const QString &dataFolder, const std::function<ProgramRun()> &run)
{
    const double before = serverCpuSeconds(dataFolder);
    ProgramRun measuredRun = run();
    QThread::msleep(300);
    const double after = serverCpuSeconds(dataFolder);
    if (before < 0 || after < 0)
        return {};
    measuredRun.cpuSeconds += after - before;
    return measuredRun;
}

// An import into PostgreSQL beside psql's \copy of the same export into a
// bare table, and its unique index, in turns; the median runs by elapsed
// time, most of which is the server's.
PostgresImport postgresImport(const QString &importer, const QString &csv, const QString &server,
                              const QStringList &psql, const QString &dataFolder, qint64 products)
{
    const QString copy = QStringLiteral(
                             "DROP TABLE IF EXISTS bare;\n"
                             "CREATE TABLE bare (codigo TEXT NOT NULL, descricao TEXT NOT NULL, preco TEXT NOT NULL);\n"
                             "\\copy bare FROM '%1' WITH (FORMAT csv, DELIMITER ';', HEADER, QUOTE E'\\x01')\n"
                             "CREATE UNIQUE INDEX ON bare (codigo);\n")
                             .arg(csv);
    const auto [import, floor] = inTurns(
        [&] {
            return withServerCpu(dataFolder, [&] {
                return measured(importer, {QStringLiteral("importar"), csv, server});
            });
        },
        [&] {
            return withServerCpu(dataFolder, [&] { return measured(QStringLiteral("psql"), psql, copy.toUtf8()); });
        },
        &ProgramRun::seconds);
    return {products, import, floor};
}

// The head office's report over 30 days of 50 stores, as they send it: each
// store's day is 720 batches (twelve hours, one a minute), each with a
// heartbeat and two terminals' three figures, and a thousand codes not found
// (of five thousand across the chain) looked up one to seven times each, each
// time in a batch of its own: about 13.5 million rows. Beside psql reading the
// table once, summing it.
void measureChainReport(PostgresFigures &figures, const QString &importer, const QString &overSocket,
                        const QStringList &psql)
{
    constexpr int stores = 50, days = 30, batches = 720, codes = 1000;
    const QString row = QStringLiteral("INSERT INTO relatorio_lojas (loja, lote, linha, tipo, dia, terminal, codigo, "
                                       "quantidade, momento) SELECT s::text, ");
    const QString storeDays =
        QStringLiteral(" FROM generate_series(1, %1) s, generate_series(0, %2) d").arg(stores).arg(days - 1);
    const QString eachBatch = QStringLiteral(", generate_series(0, %1) b").arg(batches - 1);
    const QString batchMoment = QStringLiteral("now() - d * interval '1 day' - b * interval '1 minute'");
    const QString make =
        QStringLiteral("\\i %1\nTRUNCATE relatorio_lojas;\n").arg(QStringLiteral(REPORT_TABLE_SQL)) + row
        + QStringLiteral("d || '-' || b, 1, 'batimento', current_date - d, NULL, NULL, 1, ") + batchMoment + storeDays
        + eachBatch + QStringLiteral(";\n") + row
        + QStringLiteral(
            "d || '-' || b, 2 + t * 3 + k, (ARRAY['encontrados', 'nao_cadastrados', 'indisponiveis'])[k + 1], "
            "current_date - d, t, NULL, 1 + (s + b + k) % 5, ")
        + batchMoment + storeDays + eachBatch + QStringLiteral(", generate_series(0, 1) t, generate_series(0, 2) k;\n")
        + row
        + QStringLiteral("d || '-' || ((c * 31 + k * 97) % %1), 8 + c * 7 + k, 'codigo', current_date - d, NULL, "
                         "(7890000000000 + (c * 7919 + s) % 5000)::text, 1, now() - d * interval '1 day'")
              .arg(batches)
        + storeDays
        + QStringLiteral(", generate_series(1, %1) c, generate_series(0, 6) k WHERE k <= c % 7;\n"
                         "VACUUM ANALYZE relatorio_lojas, relatorio_lojas_dias;\n"
                         "INSERT INTO lojas_logins SELECT 'postgres', s::text FROM generate_series(0, 999) s "
                         "ON CONFLICT DO NOTHING;\n")
              .arg(codes);
    if (measured(QStringLiteral("psql"), psql, make.toUtf8()).seconds < 0) {
        figures.error = QStringLiteral("the stores' reports could not be made");
        return;
    }
    qint64 codeRows = 0; // a code c is looked up 1 + c % 7 times a day
    for (int c = 1; c <= codes; ++c)
        codeRows += 1 + c % 7;
    figures.reportRows = qint64(stores) * days * (qint64(batches) * (1 + 6) + codeRows);
    std::tie(figures.chainReport, figures.chainReportFloor) = inTurns(
        [&] {
            return measured(importer, {QStringLiteral("relatorio"), QStringLiteral("--rede"), overSocket});
        },
        [&] {
            return measured(QStringLiteral("psql"),
                            psql
                                + QStringList{QStringLiteral("-c"),
                                              QStringLiteral("SELECT count(*), sum(quantidade) FROM relatorio_lojas")});
        },
        &ProgramRun::seconds);
}

} // namespace

CatalogFigures measureCatalog(const QString &folder, const QString &importer)
{
    CatalogFigures figures;
    figures.products = productCount;
    figures.csvPath = folder + QStringLiteral("/produtos.csv");
    figures.catalogPath = folder + QStringLiteral("/produtos.db");
    // The million last: its export and catalogue stay for what follows.
    for (const qint64 products : {productCount / 10, productCount * 5, productCount}) {
        const QString csv = products == productCount ? figures.csvPath : folder + QStringLiteral("/outros.csv");
        const QString catalog = products == productCount ? figures.catalogPath : folder + QStringLiteral("/outros.db");
        if (!writeExport(csv, products)) {
            figures.error = QStringLiteral("could not write %1").arg(csv);
            return figures;
        }
        const ImportSize size = importBesideFloor(folder, importer, csv, catalog, products);
        if (size.import.seconds < 0 || size.floor.seconds < 0) {
            figures.error = QStringLiteral("an import of %1 products failed").arg(products);
            return figures;
        }
        figures.imports.push_back(size);
        if (products != productCount) {
            QFile::remove(csv);
            QFile::remove(catalog);
        }
    }
    std::sort(figures.imports.begin(), figures.imports.end(),
              [](const ImportSize &a, const ImportSize &b) { return a.products < b.products; });
    const QString one = folder + QStringLiteral("/um.csv"), oneCatalog = folder + QStringLiteral("/um.db");
    if (!writeExport(one, 1)) {
        figures.error = QStringLiteral("could not write %1").arg(one);
        return figures;
    }
    figures.oneProduct = importBesideFloor(folder, importer, one, oneCatalog, 1);
    QFile::remove(one);
    QFile::remove(oneCatalog);
    // The million again in other shapes, in turns with the plain one.
    const QString shaped = folder + QStringLiteral("/outros.csv"),
                  shapedCatalog = folder + QStringLiteral("/outros.db");
    for (const ExportShape shape : {ExportShape::InchMark, ExportShape::CrOnly}) {
        if (!writeExport(shaped, productCount, shape)) {
            figures.error = QStringLiteral("could not write %1").arg(shaped);
            return figures;
        }
        const auto [run, plain] = inTurns(
            [&] {
                QFile::remove(shapedCatalog);
                return measuredOnOneProcessor(importer, {QStringLiteral("importar"), shaped, shapedCatalog});
            },
            [&] {
                QFile::remove(figures.catalogPath);
                return measuredOnOneProcessor(importer,
                                              {QStringLiteral("importar"), figures.csvPath, figures.catalogPath});
            },
            &ProgramRun::cpuSeconds);
        if (run.seconds < 0 || plain.seconds < 0) {
            figures.error = QStringLiteral("an import of a shaped export failed");
            return figures;
        }
        figures.shapes.push_back({shape, run, plain});
    }
    QFile::remove(shaped);
    QFile::remove(shapedCatalog);

    // The till's export is the catalogue's own: every code is found, and agrees.
    std::tie(figures.comparison, figures.comparisonFloor) = inTurns(
        [&] {
            return measuredOnOneProcessor(importer, {QStringLiteral("comparar"), figures.csvPath, figures.catalogPath});
        },
        [&] {
            return measuredOnOneProcessor(QStringLiteral(COMPARE_FLOOR), {figures.catalogPath, figures.csvPath});
        },
        &ProgramRun::cpuSeconds);
    if (figures.comparison.seconds < 0 || figures.comparisonFloor.seconds < 0) {
        figures.error = QStringLiteral("a till comparison failed");
        return figures;
    }

    ProductCatalog catalog(figures.catalogPath);
    figures.error = catalog.open();
    if (!figures.error.isEmpty())
        return figures;
    const RawSqliteLookup raw(figures.catalogPath);
    const std::vector<Latency> latencies = timeLookupsInTurns({catalogFind(catalog), std::cref(raw)});
    figures.lookupP50Us = latencies[0].p50Us;
    figures.lookupP99Us = latencies[0].p99Us;
    figures.rawLookupP50Us = latencies[1].p50Us;
    figures.rawLookupP99Us = latencies[1].p99Us;
    // Codes the catalogue has not, alone: the floor's one probe answers them too.
    const std::vector<Latency> absent = timeLookupsInTurns({catalogFind(catalog), std::cref(raw)}, Asked::Absent);
    figures.absentP50Us = absent[0].p50Us;
    figures.absentP99Us = absent[0].p99Us;
    figures.rawAbsentP50Us = absent[1].p50Us;
    figures.rawAbsentP99Us = absent[1].p99Us;
    // Scale labels: the floor probes the label, which is not there, then its item.
    const Find rawLabel = [&raw](qint64 label) {
        raw(label);
        raw(itemOfLabel(label));
    };
    const std::vector<Latency> labels = timeLookupsInTurns({catalogFind(catalog), rawLabel}, Asked::Labels);
    figures.labelP50Us = labels[0].p50Us;
    figures.labelP99Us = labels[0].p99Us;
    figures.rawLabelP50Us = labels[1].p50Us;
    figures.rawLabelP99Us = labels[1].p99Us;
    return figures;
}

PostgresFigures measurePostgres(const CatalogFigures &sqlite, const QString &importer, const QString &cluster)
{
    PostgresFigures figures;
    const QString state = QFileInfo(sqlite.catalogPath).absolutePath() + QStringLiteral("/pg.env");
    QProcess start;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGCLUSTER_PORT"), QStringLiteral("54329"));
    figures.stores = 300;
    environment.insert(QStringLiteral("PGCLUSTER_MAX_CONNECTIONS"), QString::number(figures.stores + 50));
    start.setProcessEnvironment(environment);
    start.start(cluster, {QStringLiteral("start"), state, QStringLiteral("127.0.0.1")});
    if (!start.waitForFinished(120000) || start.exitCode() != 0) {
        figures.error = QStringLiteral("the PostgreSQL cluster did not start: ")
                        + QString::fromLocal8Bit(start.readAllStandardError());
        return figures;
    }
    QString socketFolder, poolerFolder, dataFolder;
    QFile stateFile(state);
    if (stateFile.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : stateFile.readAll().split('\n')) {
            if (line.startsWith("PGHOST="))
                socketFolder = QString::fromLocal8Bit(line.mid(7));
            else if (line.startsWith("PGBOUNCER_HOST="))
                poolerFolder = QString::fromLocal8Bit(line.mid(15));
            else if (line.startsWith("PGPASSFILE="))
                qputenv("PGPASSFILE", line.mid(11));
            else if (line.startsWith("PGDATA_DIR="))
                dataFolder = QString::fromLocal8Bit(line.mid(11));
        }
    }
    const QString overSocket = QStringLiteral("postgresql:///lumicador?host=%1&port=54329&user=").arg(socketFolder);
    const QStringList psql{QStringLiteral("-h"), socketFolder,
                           QStringLiteral("-p"), QStringLiteral("54329"),
                           QStringLiteral("-U"), QStringLiteral("postgres"),
                           QStringLiteral("-d"), QStringLiteral("lumicador"),
                           QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                           QStringLiteral("-q")};
    const QString otherCsv = QFileInfo(sqlite.csvPath).absolutePath() + QStringLiteral("/outros.csv");
    for (const qint64 products : {productCount, productCount * 5}) {
        const QString csv = products == productCount ? sqlite.csvPath : otherCsv;
        if (products != productCount && !writeExport(csv, products)) {
            figures.error = QStringLiteral("could not write %1").arg(csv);
            break;
        }
        const PostgresImport imported = postgresImport(importer, csv, overSocket + QStringLiteral("postgres"), psql,
                                                       dataFolder, products);
        if (imported.import.seconds < 0 || imported.floor.seconds < 0) {
            figures.error = QStringLiteral("an import of %1 products into PostgreSQL failed").arg(products);
            break;
        }
        figures.imports.push_back(imported);
    }
    QFile::remove(otherCsv);
    if (figures.error.isEmpty()) {
        measurePostgresLookups(figures, overSocket + QStringLiteral("postgres"), socketFolder);
        measureChainReport(figures, importer, overSocket + QStringLiteral("postgres"), psql);
        const QString overPooler =
            QStringLiteral("postgresql:///lumicador?host=%1&port=54329&user=postgres").arg(poolerFolder);
        figures.pooled = measureStores(overPooler, overSocket + QStringLiteral("postgres"), figures.stores,
                                       codeOf(12345));
        figures.direct = measureStores(overSocket + QStringLiteral("postgres"), overSocket + QStringLiteral("postgres"),
                                       figures.stores, codeOf(12345));
        figures.manyStores = 1000;
        StoresOptions libpq, withOutage, quiet;
        libpq.client = StoresClient::Libpq;
        withOutage.outage = StoresOutage{cluster, state};
        quiet.steadyRounds = 10; // 20 s, for reports at four times their rate
        StoresOptions reporting = quiet;
        reporting.reportEveryMs = 15000;
        const QString server = overSocket + QStringLiteral("postgres");
        figures.manyFloor = measureStores(overPooler, server, figures.manyStores, codeOf(12345), libpq);
        figures.manyPooled = measureStores(overPooler, server, figures.manyStores, codeOf(12345), withOutage);
        figures.quietStores = measureStores(overPooler, server, figures.stores, codeOf(12345), quiet);
        figures.reportingStores = measureStores(overPooler, server, figures.stores, codeOf(12345), reporting);
    }
    QProcess::execute(cluster, {QStringLiteral("remove"), state});
    return figures;
}
