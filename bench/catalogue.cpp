/*
 * Times a product catalogue beside bare database tools on generated exports. measureCatalogue
 * writes the CSV files, runs the importer and sqlite3 in turns on each, then times lookups through
 * ProductCatalog and straight through SQLite. measurePostgres comes second: it takes the figures
 * of the first, reads the export they name, which must still be on disk, and repeats the work on a
 * cluster it starts and removes. Exports and lookups both take their codes from codeOf, so a
 * lookup knows what the catalogue holds without reading it. Failures travel as negative seconds or
 * as text in the error field.
 */
#include "catalogue.h"

#include "catalogo/productcatalog.h"
#include "stores.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <algorithm>
#include <functional>
#include <vector>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// Also the range timeLookups draws from, so a catalogue it is used on must hold at least this many
// products.
constexpr qint64 productCount = 1000000;
constexpr int lookups = 20000;
constexpr qint64 firstCode = 7890000000000;

// Steps of 37 leave gaps, so a product's code plus one belongs to no product. codeOf(3) is
// 7890000000111 and codeOf(4) is 7890000000148. Even five million products end at 7890184999963,
// still 13 digits.
qint64 codeOf(qint64 i)
{
    return firstCode + i * 37;
}

bool writeExport(const QString &path, qint64 productCount)
{
    QFile csv(path);
    if (!csv.open(QIODevice::WriteOnly))
        return false;
    // A fixed seed: the same number of products gives the same file on each run, so figures of
    // different runs compare.
    QRandomGenerator random(2026);
    QByteArray chunk = "codigo;descricao;preco\n";
    for (qint64 i = 0; i < productCount; ++i) {
        // The upper bound is exclusive, so prices run from 0,01 to 4999,99.
        const quint32 cents = random.bounded(1u, 500000u);
        // The cents are padded to two digits: 1205 becomes 12,05, where unpadded it would read
        // 12,5. The decimal comma is free to use because fields are split by semicolons.
        chunk += QByteArray::number(codeOf(i)) + ";Produto de teste número " + QByteArray::number(i) + ";"
                 + QByteArray::number(cents / 100) + ',' + QByteArray::number(cents % 100).rightJustified(2, '0') + '\n';
        // Rows go out about a mebibyte at a time, so five million of them never sit in memory
        // together.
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
    // The figures go to a file of their own, apart from whatever the program prints to its error
    // output. The file must be opened before its name is used, since QTemporaryFile only picks the
    // name then.
    QTemporaryFile report;
    report.open();
    QProcess process;
    process.start(QStringLiteral("/usr/bin/time"), QStringList{QStringLiteral("-f"), QStringLiteral("%e %U %S %M"),
                                                              QStringLiteral("-o"), report.fileName(), program}
                                                       + arguments);
    // Closing the channel gives the program its end of input; sqlite3 and psql read commands until
    // then and would otherwise wait for more.
    if (!input.isEmpty()) {
        process.write(input);
        process.closeWriteChannel();
    }
    ProgramRun run;
    // Twenty minutes at most. The run returned here still has its default of -1 seconds, which
    // callers test for.
    if (!process.waitForFinished(1200000) || process.exitCode() != 0)
        return run;
    // The order is that of the format above: elapsed, user and system seconds, then peak
    // kilobytes. "2.50 1.75 0.25 51200" gives 2.5 s elapsed, 2.0 s of CPU and 50 MB.
    const QList<QByteArray> figures = report.readAll().trimmed().split(' ');
    if (figures.size() != 4)
        return run;
    run.seconds = figures[0].toDouble();
    run.cpuSeconds = figures[1].toDouble() + figures[2].toDouble();
    run.peakMb = figures[3].toDouble() / 1024.0;
    return run;
}

double timed(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    return measured(program, arguments, input).seconds;
}

// The command on the first processor only. On a machine of a few processors,
// a process moved from one to another midway sometimes costs half as much
// CPU again; an import and its floor are pinned alike.
ProgramRun measuredOnOneProcessor(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    // taskset replaces itself with the program, so the time and memory measured are the program's
    // own.
    return measured(QStringLiteral("taskset"), QStringList{QStringLiteral("-c"), QStringLiteral("0"), program} + arguments,
                    input);
}

// The floor of an import: sqlite3's .import into a bare table, then the
// unique index of its codes.
ProgramRun sqliteFloor(const QString &folder, const QString &csv)
{
    const QString db = folder + QStringLiteral("/sqlite3.db");
    // A database left from an earlier round would make CREATE TABLE fail.
    QFile::remove(db);
    // The table exists before the import, so sqlite3 would take the header line for a product;
    // --skip 1 drops it.
    const QByteArray commands =
        "CREATE TABLE produtos (codigo TEXT NOT NULL, descricao TEXT NOT NULL, preco TEXT NOT NULL);\n"
        ".mode csv\n.separator ;\n.import --skip 1 " + QFile::encodeName(csv) + " produtos\n"
        "CREATE UNIQUE INDEX produtos_pkey ON produtos (codigo);\n";
    const ProgramRun run = measuredOnOneProcessor(QStringLiteral("sqlite3"), {db}, commands);
    QFile::remove(db);
    return run;
}

// The run of median CPU time; a failed run when any failed.
ProgramRun medianRun(std::vector<ProgramRun> runs)
{
    // A failed run has zero CPU seconds and would sort first, shifting the median unnoticed. The
    // list must not be empty.
    if (std::any_of(runs.cbegin(), runs.cend(), [](const ProgramRun &run) { return run.seconds < 0; }))
        return {};
    std::sort(runs.begin(), runs.end(), [](const ProgramRun &a, const ProgramRun &b) { return a.cpuSeconds < b.cpuSeconds; });
    // The whole run is returned, so its elapsed time and peak memory belong to the same run as its
    // CPU time. Of three runs this is the second.
    return runs[runs.size() / 2];
}

// The import and its floor in turns, three times each: a machine that slows
// down for a while slows both alike.
ImportSize importBesideFloor(const QString &folder, const QString &importer, const QString &csv,
                             const QString &catalog, qint64 products)
{
    constexpr int rounds = 3;
    std::vector<ProgramRun> imports, floors;
    for (int round = 0; round < rounds; ++round) {
        // Each round imports into a new file. The last round's catalogue is left in place for the
        // caller.
        QFile::remove(catalog);
        imports.push_back(measuredOnOneProcessor(importer, {QStringLiteral("importar"), csv, catalog}));
        floors.push_back(sqliteFloor(folder, csv));
    }
    return {products, medianRun(imports), medianRun(floors)};
}

// Times `find` on random codes, nine in ten of them in the catalogue (the
// others fall between two that are), the same ones for every caller. Each
// caller first looks them all up once untimed: whoever comes first finds the
// same caches warm as whoever comes after.
void timeLookups(const std::function<void(qint64 code)> &find, double &p50Us, double &p99Us)
{
    std::vector<qint64> codes;
    QRandomGenerator random(7);
    // Every tenth code is moved one up into a gap, which makes 2,000 of the 20,000 absent.
    for (int i = 0; i < lookups; ++i)
        codes.push_back(codeOf(random.bounded(productCount)) + (i % 10 == 0 ? 1 : 0));
    for (const qint64 code : codes)
        find(code);
    std::vector<qint64> nanoseconds;
    nanoseconds.reserve(lookups);
    QElapsedTimer clock;
    for (const qint64 code : codes) {
        clock.start();
        find(code);
        nanoseconds.push_back(clock.nsecsElapsed());
    }
    std::sort(nanoseconds.begin(), nanoseconds.end());
    // With 20,000 sorted times these are entries 10,000 and 19,800, turned from nanoseconds into
    // microseconds: 45,300 ns reads 45.3.
    p50Us = nanoseconds[nanoseconds.size() / 2] / 1000.0;
    p99Us = nanoseconds[nanoseconds.size() * 99 / 100] / 1000.0;
}

// The source may be a catalogue file or a postgresql address. If it does not open, the error is
// set and both figures keep their values.
bool lookupLatency(const QString &source, double &p50Us, double &p99Us, QString &error)
{
    ProductCatalog catalog(source);
    if (const QString problem = catalog.open(); !problem.isEmpty()) {
        error = problem;
        return false;
    }
    // The code is padded to 14 digits, 7890000000111 becoming 07890000000111, while the raw
    // lookups below bind the 13 digits as they are.
    timeLookups([&catalog](qint64 code) { catalog.find(QString::number(code).rightJustified(14, u'0')); }, p50Us, p99Us);
    return true;
}

// The same codes straight through SQLite: one prepared statement, the code as
// the catalogue keeps it, the row read.
void rawLookupLatency(const QString &path, double &p50Us, double &p99Us)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT descricao, preco_centavos FROM produtos WHERE codigo = ?", -1, &statement, nullptr);
    timeLookups(
        [statement](qint64 code) {
            const QByteArray text = QByteArray::number(code);
            // SQLite takes its own copy, since the text is gone once this call returns.
            sqlite3_bind_text(statement, 1, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW) {
                // The columns are fetched though unused, so that reading the row counts in the
                // time.
                sqlite3_column_text(statement, 0);
                sqlite3_column_int64(statement, 1);
            }
            // Without the reset the statement could not be bound to the next code.
            sqlite3_reset(statement);
        },
        p50Us, p99Us);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// The same codes straight through libpq: the lookup's query for the code as
// the catalogue keeps it, as one unnamed statement with its parameter.
void rawPostgresLatency(const QString &socketFolder, const char *port, double &p50Us, double &p99Us)
{
    // Kept in a variable because the values array only points into it until the connection is
    // made.
    const QByteArray host = socketFolder.toLocal8Bit();
    const char *keys[] = {"host", "port", "dbname", "user", nullptr};
    const char *values[] = {host.constData(), port, "lumicador", "postgres", nullptr};
    PGconn *db = PQconnectdbParams(keys, values, 0);
    timeLookups(
        [db](qint64 code) {
            const QByteArray text = QByteArray::number(code);
            const char *parameter = text.constData();
            // No types are given, so the server infers the parameter's; values travel as text both
            // ways.
            PGresult *row = PQexecParams(db, "SELECT descricao, preco_centavos FROM produtos WHERE codigo = $1", 1,
                                         nullptr, &parameter, nullptr, nullptr, 0);
            PQclear(row);
        },
        p50Us, p99Us);
    PQfinish(db);
}

} // namespace

CatalogueFigures measureCatalogue(const QString &folder, const QString &importer)
{
    CatalogueFigures figures;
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
        // The other two sizes share file names and are needed only for their imports.
        if (products != productCount) {
            QFile::remove(csv);
            QFile::remove(catalog);
        }
    }
    // They ran as 100,000, five million, a million; callers get them by size.
    std::sort(figures.imports.begin(), figures.imports.end(),
              [](const ImportSize &a, const ImportSize &b) { return a.products < b.products; });

    lookupLatency(figures.catalogPath, figures.lookupP50Us, figures.lookupP99Us, figures.error);
    rawLookupLatency(figures.catalogPath, figures.rawLookupP50Us, figures.rawLookupP99Us);
    return figures;
}

PostgresFigures measurePostgres(const CatalogueFigures &sqlite, const QString &importer, const QString &cluster)
{
    PostgresFigures figures;
    const QString state = QFileInfo(sqlite.catalogPath).absolutePath() + QStringLiteral("/pg.env");
    QProcess start;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGCLUSTER_PORT"), QStringLiteral("54329"));
    figures.stores = 300;
    // 350 connections, so that 300 stores connected straight to the server leave some over.
    environment.insert(QStringLiteral("PGCLUSTER_MAX_CONNECTIONS"), QString::number(figures.stores + 50));
    start.setProcessEnvironment(environment);
    start.start(cluster, {QStringLiteral("start"), state, QStringLiteral("127.0.0.1")});
    if (!start.waitForFinished(120000) || start.exitCode() != 0) {
        figures.error = QStringLiteral("the PostgreSQL cluster did not start: ") + QString::fromLocal8Bit(start.readAllStandardError());
        return figures;
    }
    QString socketFolder, poolerFolder;
    QFile stateFile(state);
    // The cluster's script leaves KEY=value lines here; each mid() cuts off the key and its equals
    // sign. PGPASSFILE goes into this process's environment, where libpq finds it and programs
    // started later inherit it.
    if (stateFile.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : stateFile.readAll().split('\n')) {
            if (line.startsWith("PGHOST="))
                socketFolder = QString::fromLocal8Bit(line.mid(7));
            else if (line.startsWith("PGBOUNCER_HOST="))
                poolerFolder = QString::fromLocal8Bit(line.mid(15));
            else if (line.startsWith("PGPASSFILE="))
                qputenv("PGPASSFILE", line.mid(11));
        }
    }
    // Ends in an open "user=", to which the role is appended on use.
    const QString overSocket = QStringLiteral("postgresql:///lumicador?host=%1&port=54329&user=").arg(socketFolder);
    figures.importSeconds = timed(importer, {QStringLiteral("importar"), sqlite.csvPath, overSocket + QStringLiteral("postgres")});
    const QString copy = QStringLiteral("CREATE TABLE bare (codigo TEXT NOT NULL, descricao TEXT NOT NULL, preco TEXT NOT NULL);\n"
                                        "\\copy bare FROM '%1' WITH (FORMAT csv, DELIMITER ';', HEADER)\n"
                                        "CREATE UNIQUE INDEX ON bare (codigo);\n")
                             .arg(sqlite.csvPath);
    // Without ON_ERROR_STOP psql carries on after a failed statement and exits with 0, and the run
    // would pass for a good one.
    figures.copySeconds = timed(QStringLiteral("psql"), {QStringLiteral("-h"), socketFolder, QStringLiteral("-p"), QStringLiteral("54329"),
                                                         QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-d"),
                                                         QStringLiteral("lumicador"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")},
                                copy.toUtf8());
    // Each step runs only if those before it succeeded, and a failure sets the error without
    // returning, so the cluster is still removed below.
    if (figures.importSeconds < 0 || figures.copySeconds < 0)
        figures.error = QStringLiteral("an import into PostgreSQL failed");
    else if (lookupLatency(overSocket + QStringLiteral("postgres"), figures.socketP50Us, figures.socketP99Us, figures.error)
             && lookupLatency(QStringLiteral("postgresql://postgres@127.0.0.1:54329/lumicador"), figures.tcpP50Us,
                              figures.tcpP99Us, figures.error)) {
        rawPostgresLatency(socketFolder, "54329", figures.rawP50Us, figures.rawP99Us);
        // Same port as the server; only the socket folder tells the pooler apart.
        const QString overPooler = QStringLiteral("postgresql:///lumicador?host=%1&port=54329&user=postgres").arg(poolerFolder);
        // The code is 7890000456765, a product of the million imported above. Only the first
        // address differs between the two runs.
        figures.pooled = measureStores(overPooler, overSocket + QStringLiteral("postgres"), figures.stores, codeOf(12345));
        figures.direct = measureStores(overSocket + QStringLiteral("postgres"), overSocket + QStringLiteral("postgres"),
                                       figures.stores, codeOf(12345));
    }
    QProcess::execute(cluster, {QStringLiteral("remove"), state});
    return figures;
}

