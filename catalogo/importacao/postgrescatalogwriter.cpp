#include "catalogo/importacao/postgrescatalogwriter.h"

#include "catalogo/consulta/storeprices.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Importer", text);
}

constexpr int connectMs = 10000;
// Each statement, and the end of the rows sent: a server silent for longer
// has gone (building the key of five million products takes seconds).
constexpr int statementMs = 10 * 60 * 1000;
// A chunk of rows the server does not take within this long: it has gone
// silent (a healthy one takes each in milliseconds).
constexpr int copySendMs = 30000;
constexpr int swapLockMs = 200;
constexpr int swapRetryMs = 1000;
constexpr qint64 swapGiveUpMs = 10 * 60 * 1000;
// Rows are sent in chunks smaller than a socket's buffer: the send returns at
// once, and the server reads one chunk while the next is checked. (Chunks of
// 256 KB had each send wait for the server, which then waited for the next:
// a million products took 2.3 to 2.8 s, against 1.9 to 2.0 s now.)
constexpr qsizetype chunkBytes = 32 * 1024;

// A number's digits, written where the chunk ends (no text made for it).
void appendNumber(QByteArray &out, qint64 number)
{
    char digits[24];
    const std::to_chars_result written = std::to_chars(std::begin(digits), std::end(digits), number);
    out.append(digits, written.ptr - digits);
}

// A value as COPY's text format writes it: \N for none, and the backslash
// escaped (the checks leave no tab or line break in a row's text).
void appendCopyValue(QByteArray &out, const ColumnValue &value)
{
    if (const auto *number = std::get_if<qint64>(&value)) {
        appendNumber(out, *number);
        return;
    }
    const std::optional<QByteArrayView> text = textIn(value);
    if (!text) {
        out += "\\N";
        return;
    }
    if (!text->contains('\\')) {
        out += *text;
        return;
    }
    for (const char c : *text) {
        if (c == '\\')
            out += '\\';
        out += c;
    }
}

} // namespace

PostgresCatalogWriter::PostgresCatalogWriter(const CatalogSource &server, std::vector<TableColumn> columns,
                                             const QString &store)
    : CatalogWriter(std::move(columns)),
      m_db(server.params),
      m_store(store),
      m_table(store.isEmpty() ? QStringLiteral("produtos") : StorePrices::table),
      // A store's import of its own: stores may import at once.
      m_staging(m_table + QStringLiteral("_importacao")
                + (store.isEmpty()
                       ? QString()
                       : u'_'
                             + QString::fromLatin1(
                                 QCryptographicHash::hash(store.toUtf8(), QCryptographicHash::Md5).toHex().left(16)))),
      m_key(store.isEmpty() ? QStringLiteral("codigo") : QStringLiteral("loja, codigo"))
{
    if (!m_db.open(connectMs)) {
        fail(tr("o servidor de %1 não aceitou a conexão: %2").arg(server.shown, m_db.error()));
        return;
    }
    m_chunk.reserve(2 * chunkBytes);
    QStringList declared{QStringLiteral("linha INTEGER")};
    for (const TableColumn &column : m_columns)
        declared << column.name + u' ' + column.type;
    if (!m_store.isEmpty() && !StorePrices::isStoreCode(m_store)) {
        fail(tr("\"%1\" não é um código de loja").arg(m_store));
        return;
    }
    m_loading = (run(QStringLiteral("DROP TABLE IF EXISTS %1").arg(m_staging)) // left by an import that died
                 && run(QStringLiteral("BEGIN"))
                 && run(QStringLiteral("CREATE TABLE %1 (%2)").arg(m_staging, declared.join(QStringLiteral(", "))))
                 && m_db.beginCopy(QStringLiteral("COPY %1 FROM STDIN").arg(m_staging)))
                || failHere();
}

// The stores' prices are one table, made anew at each store's import: in
// the swap, the other stores' rows as they are then go into the new one,
// one store's swap after another's.
bool PostgresCatalogWriter::keepOtherStores()
{
    if (m_store.isEmpty())
        return true;
    CatalogRows exists, none;
    QStringList columns;
    for (const TableColumn &column : m_columns)
        columns << column.name;
    CatalogRows free;
    if (!m_db.run(QStringLiteral("SELECT pg_try_advisory_xact_lock(hashtext('lumicador.%1'))").arg(m_table), {}, free,
                  statementMs))
        return false;
    if (!free.value(0).value(0).toBool() && !std::exchange(m_toldOtherImport, true))
        tellWaiting(tr("Outra importação de preços de loja na tabela %1 está em curso: esta espera que ela termine "
                       "(até %2 minutos).")
                        .arg(m_table)
                        .arg(statementMs / 60000));
    return run(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('lumicador.%1'))").arg(m_table))
           && m_db.run(QStringLiteral("SELECT 1 FROM pg_class WHERE oid = to_regclass(?)"), {m_table}, exists,
                       statementMs)
           && (exists.isEmpty()
               || m_db.run(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE loja <> ?")
                               .arg(m_staging, columns.join(QStringLiteral(", ")), m_table),
                           {m_store}, none, statementMs));
}

PostgresCatalogWriter::~PostgresCatalogWriter()
{
    if (m_committed || !m_db.isOpen())
        return;
    if (m_loading)
        m_db.endCopy(copySendMs);
    run(QStringLiteral("ROLLBACK"));
    run(QStringLiteral("DROP TABLE IF EXISTS %1").arg(m_staging));
}

bool PostgresCatalogWriter::run(const QString &statement)
{
    CatalogRows none;
    return m_db.run(statement, {}, none, statementMs);
}

bool PostgresCatalogWriter::failHere()
{
    return fail(m_db.error());
}

bool PostgresCatalogWriter::write(const ProductRow &row, int line)
{
    appendNumber(m_chunk, line);
    for (const TableColumn &column : m_columns) {
        m_chunk += '\t';
        appendCopyValue(m_chunk, column.value(row));
    }
    m_chunk += '\n';
    if (m_chunk.size() < chunkBytes)
        return true;
    const bool sent = m_db.putCopy(m_chunk, copySendMs);
    m_chunk.resize(0); // keeps its room: freeing it each time had the heap grown and shrunk again
    return sent || failHere();
}

bool PostgresCatalogWriter::finish(std::vector<RowProblem> &problems)
{
    m_loading = false;
    if ((!m_chunk.isEmpty() && !m_db.putCopy(m_chunk, copySendMs)) || !m_db.endCopy(statementMs))
        return failHere();
    // Most exports have each code once: the key is built in one sort, and only
    // when it finds a code twice are the repeats looked for.
    const QString addKey =
        QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %1_pkey PRIMARY KEY (%2)").arg(m_staging, m_key);
    if (!run(QStringLiteral("SAVEPOINT chave")))
        return failHere();
    if (!run(addKey)
        && (!run(QStringLiteral("ROLLBACK TO SAVEPOINT chave")) || !removeRepeats(problems) || !run(addKey)))
        return failHere();
    if (!run(QStringLiteral("ALTER TABLE %1 DROP COLUMN linha").arg(m_staging)) || !run(QStringLiteral("COMMIT")))
        return failHere();
    return true;
}

bool PostgresCatalogWriter::removeRepeats(std::vector<RowProblem> &problems)
{
    CatalogRows rows;
    if (!m_db.run(QStringLiteral("SELECT linha, %1 FROM %2 WHERE (%3) IN "
                                 "(SELECT %3 FROM %2 GROUP BY %3 HAVING count(*) > 1) ORDER BY %3, linha")
                      .arg(readBackColumns(), m_staging, m_key),
                  {}, rows, statementMs))
        return false;
    for (const int line : laterRepeats(rows, problems)) {
        CatalogRows none;
        if (!m_db.run(QStringLiteral("DELETE FROM %1 WHERE linha = ?").arg(m_staging), {QString::number(line)}, none,
                      statementMs))
            return false;
    }
    return true;
}

// The swap waits a moment at most for the old table's readers (an analyst's
// open transaction, a pg_dump): while it waits, every lookup waits behind it.
// It lets them go, and tries again a second later, for ten minutes at most.
bool PostgresCatalogWriter::commit()
{
    CatalogRows readers;
    if (!m_db.run(QStringLiteral("SELECT DISTINCT CASE WHEN grantee = 'PUBLIC' THEN grantee ELSE quote_ident(grantee) "
                                 "END FROM information_schema.role_table_grants "
                                 "WHERE table_name IN ('produtos', ?) AND table_schema = current_schema() "
                                 "AND privilege_type = 'SELECT' AND grantee <> current_user"),
                  {m_table}, readers, statementMs))
        return failHere();
    const QStringList begin{QStringLiteral("BEGIN"), QStringLiteral("SET LOCAL lock_timeout = %1").arg(swapLockMs),
                            QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(m_staging)};
    QStringList swap{QStringLiteral("DROP TABLE IF EXISTS %1").arg(m_table),
                     QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(m_staging, m_table),
                     QStringLiteral("ALTER TABLE %1 RENAME CONSTRAINT %2_pkey TO %1_pkey").arg(m_table, m_staging)};
    for (const QVariantList &reader : std::as_const(readers))
        swap << QStringLiteral("GRANT SELECT ON %1 TO %2").arg(m_table, reader.value(0).toString());
    swap << QStringLiteral("COMMIT");
    QElapsedTimer waited;
    waited.start();
    bool firstWait = true;
    while (!(runAll(begin) && keepOtherStores() && runAll(swap))) {
        const bool heldByAReader = m_db.sqlState() == "55P03";
        failHere();
        run(QStringLiteral("ROLLBACK"));
        if (!heldByAReader || waited.elapsed() > swapGiveUpMs)
            return false;
        if (std::exchange(firstWait, false))
            tellWaiting(tr("A troca do catálogo espera que %1 termine, e tenta de novo a cada segundo, por até %2 "
                           "minutos; as lojas consultam enquanto isso.")
                            .arg(holdersOf(m_table))
                            .arg(swapGiveUpMs / 60000));
        QThread::msleep(swapRetryMs);
    }
    if (waited.elapsed() >= swapRetryMs)
        noteThat(tr("A troca do catálogo esperou %1 s que uma leitura da tabela %2 (uma transação aberta) "
                    "terminasse; as lojas consultaram enquanto isso.")
                     .arg(waited.elapsed() / 1000)
                     .arg(m_table));
    m_committed = true;
    return true;
}

// Who holds the table, as the server knows them: the transactions open on it.
QString PostgresCatalogWriter::holdersOf(const QString &table)
{
    CatalogRows holders;
    m_db.run(QStringLiteral("SELECT DISTINCT a.pid, a.usename, a.application_name, "
                            "floor(extract(epoch FROM now() - a.xact_start))::bigint FROM pg_locks l "
                            "JOIN pg_stat_activity a ON a.pid = l.pid "
                            "WHERE l.relation = to_regclass(?) AND l.granted AND a.pid <> pg_backend_pid() ORDER BY 1"),
             {table}, holders, statementMs);
    QStringList said;
    for (const QVariantList &holder : std::as_const(holders))
        said << tr("a transação do processo %1 do servidor (usuário %2%3, aberta há %4 s)")
                    .arg(holder.value(0).toString(), holder.value(1).toString(),
                         holder.value(2).toString().isEmpty() ? QString()
                                                              : QStringLiteral(", ") + holder.value(2).toString())
                    .arg(holder.value(3).toLongLong());
    return said.isEmpty() ? tr("uma transação aberta que lê a tabela %1 (outra importação ou uma leitura)").arg(table)
                          : said.join(tr(" e "));
}

bool PostgresCatalogWriter::runAll(const QStringList &statements)
{
    return std::all_of(statements.cbegin(), statements.cend(),
                       [this](const QString &statement) { return run(statement); });
}
