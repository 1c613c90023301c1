/*
 * Keeps a SQLite file in step with the products on a PostgreSQL server. refresh() compares the
 * server's version with the stamp beside the file, calls copyAll() only when they differ, and
 * writes the stamp last. The version is read before the rows, so an import that lands in between
 * leaves the older version in the stamp and the next refresh() copies again.
 */
#include "catalogo/copia/localcopy.h"

#include "base/keptfolder.h"
#include "catalogo/consulta/productcatalog.h"
#include "catalogo/consulta/storeprices.h"
#include "catalogo/copia/copystamp.h"
#include "catalogo/importacao/catalogwriter.h"
#include "catalogo/importacao/importer.h"
#include "catalogo/importacao/tablecolumns.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("LocalCopy", text);
}

// Copying a catalogue of a million products takes a while; the leaving flag
// still stops it at once.
constexpr int copyDeadlineMs = 10 * 60 * 1000;
constexpr int batchRows = 1000;

} // namespace

// m_db is built from m_server.params, so m_server must stay declared before it in the class. A
// server text that did not parse is reported by refresh(), not here.
LocalCopy::LocalCopy(const QString &server, QString file, const std::atomic<bool> *leaving, QString store)
    : m_server(CatalogSource::parse(server)),
      m_file(std::move(file)),
      m_store(std::move(store)),
      m_db(m_server.params, leaving)
{ }

QString LocalCopy::folderProblem(const QString &file)
{
    const QFileInfo folder(QFileInfo(file).absolutePath());
    if (!folder.isDir())
        return tr("A pasta %1 da cópia local não existe: crie-a, com direito de gravar para este usuário, ou "
                  "dê outra pasta em copia-local.")
            .arg(QDir::toNativeSeparators(folder.filePath()));
    // canonicalFilePath() resolves links but is empty for a folder that does not exist, which is
    // why isDir() is tested first.
    const KeptFolder kept(folder.canonicalFilePath());
    if (const QString why = kept.thisUserMayNotWrite(); !why.isEmpty())
        return tr("A cópia local não pode ser gravada na pasta %1: %2; ou dê outra pasta em copia-local.")
            .arg(QDir::toNativeSeparators(folder.filePath()), why);
    if (const QString why = kept.othersMayWrite(); !why.isEmpty())
        return tr("A cópia local não vai na pasta %1: %2, e poderiam pôr ali, no lugar da cópia, um link para um "
                  "arquivo que o programa sobrescreveria. Dê em copia-local uma pasta só deste usuário.")
            .arg(QDir::toNativeSeparators(folder.filePath()), why);
    const QString name = QFileInfo(file).fileName();
    const QString stamp = name + QStringLiteral(".versao");
    for (const QString &each : {name, stamp}) {
        if (const KeptFolder::Entry entry = kept.entry(each); entry.state == KeptFolder::State::Refused)
            return tr("A cópia local não pode ser usada: %1. Remova-o (como root, se for de outro usuário), ou dê "
                      "outro arquivo em copia-local.")
                .arg(entry.reason);
    }
    if (const QString why = kept.sqliteCompanionProblem(name); !why.isEmpty())
        return tr("A cópia local não pode ser usada: %1.").arg(why);
    // A file without a stamp may be somebody's other data, so it is refused rather than
    // overwritten. A stamp without its file passes: the copy is simply made anew.
    if (kept.entry(name).state == KeptFolder::State::Trusted && kept.entry(stamp).state == KeptFolder::State::Absent)
        return tr("%1 já existe e não é uma cópia local feita pelo Lumicador (não há %2 ao lado): dê outro arquivo "
                  "em copia-local, ou apague este se ele não for de nada.")
            .arg(QDir::toNativeSeparators(file), stamp);
    return {};
}

QString LocalCopy::refresh()
{
    if (!m_server.error.isEmpty())
        return m_server.error;
    // The connection stays open between calls, so a usual look costs only the version query.
    if (!m_db.isOpen() && !m_db.open(ProductCatalog::ConnectDeadlineMs))
        return m_db.error();
    CatalogRows version;
    if (!m_db.run(QString::fromLatin1(ProductCatalog::ServerVersionQuery), {}, version,
                  ProductCatalog::StatementDeadlineMs))
        return m_db.error();
    if (version.isEmpty() || version.first().value(0).isNull())
        return tr("o catálogo %1 não tem a tabela produtos").arg(m_server.shown);
    // Another store's copy is no copy of this one's prices.
    const QString storeVersion = m_store.isEmpty() ? QString() : QStringLiteral("@") + m_store;
    // For store 07 a server version 4711 is stamped 4711@07, so a change of store forces a new
    // copy. The time is taken before any row is copied: a long copy does not make its prices look
    // fresher than they are.
    const CopyStamp now{version.first().value(0).toString() + storeVersion, QDateTime::currentDateTimeUtc()};
    if (CopyStamp::of(m_file).version != now.version) {
        if (QString problem = copyAll(); !problem.isEmpty())
            return problem;
    }
    // Written even when nothing was copied, since this is what moves the time of the last check
    // forward and keeps an unchanged copy from counting as too old.
    return now.writeFor(m_file) ? QString() : tr("não foi possível gravar a versão da cópia %1").arg(m_file);
}

// The server's rows a batch at a time through a cursor, each batch written
// into the new file as it comes: a million products take no more memory
// than one batch.
bool LocalCopy::columnsOf(const QString &table, QSet<QString> &columns)
{
    CatalogRows found;
    // A table that does not exist gives no rows rather than an error, so `columns` stays empty and
    // copyAll() decides what that means.
    if (!m_db.run(QStringLiteral("SELECT column_name FROM information_schema.columns "
                                 "WHERE table_name = ? AND table_schema = current_schema()"),
                  {table}, found, ProductCatalog::StatementDeadlineMs))
        return false;
    for (const QVariantList &column : std::as_const(found))
        columns.insert(column.value(0).toString());
    return true;
}

QString LocalCopy::copyAll()
{
    QSet<QString> columns, storeColumns;
    if (!columnsOf(QStringLiteral("produtos"), columns)
        || (!m_store.isEmpty() && !columnsOf(StorePrices::table, storeColumns)))
        return m_db.error();
    // Without every needed column in the store's table, the copy is made from the chain's prices
    // alone and no error is given.
    const bool joined = !m_store.isEmpty() && StorePrices::missingColumns(storeColumns).isEmpty();
    OptionalColumns optional = OptionalColumns::of(columns);
    // The store's rows can hold promotions even when produtos has no such columns, so the copy
    // needs a place for them.
    optional.promotion = optional.promotion || joined;
    QString error;
    const std::unique_ptr<CatalogWriter> writer = CatalogWriter::to(m_file, tableColumns(optional), error);
    if (!writer)
        return error;
    CatalogRows none;
    // The connection is kept for the next look: a copy given up on leaves no
    // transaction open on it.
    const auto givenUp = [this, &none](const QString &why) {
        m_db.run(QStringLiteral("ROLLBACK"), {}, none, ProductCatalog::StatementDeadlineMs);
        return why;
    };
    // The cursor lives only inside a transaction, so BEGIN comes first. All its batches come from
    // one snapshot: an import during the copy cannot mix two catalogues. COLLATE "C" orders the
    // codes by their bytes, whatever the server's locale.
    if (!m_db.run(QStringLiteral("BEGIN"), {}, none, ProductCatalog::StatementDeadlineMs)
        || !m_db.run(
            QStringLiteral("DECLARE copia NO SCROLL CURSOR FOR SELECT %1 FROM %2 ORDER BY p.codigo COLLATE \"C\"")
                .arg(storeRowSelect(columns, joined), StorePrices::from(joined)),
            joined ? QStringList{m_store} : QStringList{}, none, copyDeadlineMs))
        return givenUp(m_db.error());
    for (;;) {
        CatalogRows rows;
        // 2500 rows come as 1000, 1000, 500 and then none; only the empty batch ends the loop. The
        // deadline is passed anew to each batch, so it does not bound the copy as a whole.
        if (!m_db.run(QStringLiteral("FETCH %1 FROM copia").arg(batchRows), {}, rows, copyDeadlineMs))
            return givenUp(m_db.error());
        if (rows.isEmpty())
            break;
        for (const QVariantList &row : std::as_const(rows)) {
            if (!writer->add(productFromCatalogRow(row)))
                return givenUp(writer->error());
        }
    }
    // The server's transaction ends before the file is finished, so that work holds nothing open
    // on the server.
    if (!m_db.run(QStringLiteral("COMMIT"), {}, none, ProductCatalog::StatementDeadlineMs))
        return givenUp(m_db.error());
    std::vector<RowProblem> repeats;
    // commit() runs only after finish() has succeeded; error() then speaks for whichever of the
    // two failed.
    return writer->finish(repeats) && writer->commit() ? QString() : writer->error();
}
