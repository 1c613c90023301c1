#include "catalogo/importacao/sqlitecatalogwriter.h"

#include "catalogo/conexao/sqliterow.h"
#include "catalogo/importacao/catalogreplace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Importer", text);
}

// The file a catalogue path names: for a link, the file it leads to, which is
// replaced while the link stays. Empty, with the reason, when there is none.
QString fileBehind(const QString &given, QString &why)
{
    const QFileInfo info(given);
    if (!info.isSymLink())
        return given;
    const QString file = info.canonicalFilePath();
    if (file.isEmpty())
        why = tr("%1 é um link para %2, que não existe").arg(given, info.symLinkTarget());
    return file;
}

constexpr int temporaryNameLetters = 6; // QTemporaryFile's XXXXXX
const QString newFileSuffix = QStringLiteral(".novo");

QString newFilePrefix(const QFileInfo &target)
{
    return QStringLiteral(".") + target.fileName() + u'.';
}

// The new files that imports of this catalogue left beside it when they were
// killed, unless an import still running holds them.
void removeLeftovers(const QFileInfo &target)
{
    const QDir folder = target.absoluteDir();
    const QString prefix = newFilePrefix(target);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.startsWith(prefix) || !name.endsWith(newFileSuffix)
            || name.size() != prefix.size() + temporaryNameLetters + newFileSuffix.size())
            continue;
        LockedFile leftover;
        if (leftover.lock(folder.filePath(name), LockedFile::Mark::Untouched) == LockedFile::Result::Locked)
            QFile::remove(folder.filePath(name));
    }
}

// A new file of a unique name beside the catalogue, closed: a temporary file
// object would keep it open until its end, and Windows renames no file held
// open. Empty, with the reason, when it cannot be made.
QString newFileBeside(const QFileInfo &target, QString &why)
{
    QTemporaryFile file(target.absolutePath() + u'/' + newFilePrefix(target) + QString(temporaryNameLetters, u'X')
                        + newFileSuffix);
    if (!file.open()) {
        why = tr("não foi possível criar um arquivo em %1: %2").arg(target.absolutePath(), file.errorString());
        return {};
    }
    file.setAutoRemove(false);
    return file.fileName();
}

} // namespace

SqliteCatalogWriter::SqliteCatalogWriter(const QString &target, std::vector<TableColumn> columns)
    : CatalogWriter(std::move(columns))
{
    QString why;
    m_target = fileBehind(target, why);
    if (m_target.isEmpty()) {
        fail(why);
        return;
    }
    if (why = folderProblemFor(target, m_target); !why.isEmpty()) {
        fail(why);
        return;
    }
    removeLeftovers(QFileInfo(m_target));
    m_path = newFileBeside(QFileInfo(m_target), why);
    if (m_path.isEmpty()) {
        fail(why);
        return;
    }
    m_held.lock(m_path, LockedFile::Mark::Untouched);
    open();
}

SqliteCatalogWriter::~SqliteCatalogWriter()
{
    close();
    if (!m_placed && !m_path.isEmpty())
        QFile::remove(m_path);
}

bool SqliteCatalogWriter::failSqlite(const QString &what)
{
    return fail(tr("não foi possível escrever %1: %2 (%3)")
                    .arg(m_path, what, m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString()));
}

bool SqliteCatalogWriter::exec(const char *sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A fresh file that only becomes the catalogue once complete: the journal in
// memory (a new file has next to nothing to undo, but a failed index can be), no
// syncs until the end, and SQLite's usual page cache (a larger one costs more
// in memory first touched than it saves in pages written and read again).
bool SqliteCatalogWriter::open()
{
    // One thread uses the connection: no locking of SQLite's own.
    // SQLite takes file names in UTF-8 on every system.
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK)
        return failSqlite(tr("abrir"));
    QStringList declared, marks{QStringLiteral("?")};
    for (const TableColumn &column : m_columns) {
        declared << column.name + u' ' + column.type;
        marks << QStringLiteral("?");
    }
    const QByteArray create =
        QStringLiteral("CREATE TABLE produtos (%1)").arg(declared.join(QStringLiteral(", "))).toUtf8();
    QStringList names;
    for (const TableColumn &column : m_columns)
        names << column.name;
    const QByteArray insert = QStringLiteral("INSERT INTO produtos (rowid, %1) VALUES (%2)")
                                  .arg(names.join(QStringLiteral(", ")), marks.join(u','))
                                  .toUtf8();
    if (!exec("PRAGMA journal_mode = MEMORY") || !exec("PRAGMA synchronous = OFF")
        || !exec("PRAGMA locking_mode = EXCLUSIVE") || !exec("PRAGMA temp_store = FILE") || !exec("BEGIN")
        || !exec(create.constData())
        || sqlite3_prepare_v2(m_db, insert.constData(), -1, &m_insert, nullptr) != SQLITE_OK)
        return failSqlite(tr("criar a tabela"));
    return true;
}

bool SqliteCatalogWriter::write(const ProductRow &row, int line)
{
    m_batch.push_back({BatchValue::Kind::Number, line});
    for (const TableColumn &column : m_columns) {
        const ColumnValue value = column.value(row);
        if (const auto *number = std::get_if<qint64>(&value)) {
            m_batch.push_back({BatchValue::Kind::Number, *number});
        } else if (const std::optional<QByteArrayView> text = textIn(value)) {
            m_batch.push_back({BatchValue::Kind::Text, m_batchTexts.size(), text->size()});
            m_batchTexts += *text;
        } else {
            m_batch.push_back({});
        }
    }
    constexpr std::size_t batchRows = 512;
    return m_batch.size() < batchRows * (m_columns.size() + 1) || insertBatch();
}

bool SqliteCatalogWriter::insertBatch()
{
    const std::size_t values = m_columns.size() + 1;
    for (std::size_t row = 0; row < m_batch.size(); row += values) {
        for (std::size_t c = 0; c < values; ++c) {
            const BatchValue &value = m_batch[row + c];
            const int at = static_cast<int>(c) + 1;
            if (value.kind == BatchValue::Kind::Number)
                sqlite3_bind_int64(m_insert, at, value.value);
            else if (value.kind == BatchValue::Kind::Text)
                sqlite3_bind_text(m_insert, at, m_batchTexts.constData() + value.value, static_cast<int>(value.size),
                                  SQLITE_STATIC);
            else
                sqlite3_bind_null(m_insert, at);
        }
        const bool ok = sqlite3_step(m_insert) == SQLITE_DONE;
        sqlite3_reset(m_insert);
        if (!ok)
            return failSqlite(tr("gravar a linha %1").arg(m_batch[row].value));
    }
    m_batch.clear(); // both keep their room for the next batch
    m_batchTexts.resize(0);
    return true;
}

bool SqliteCatalogWriter::finish(std::vector<RowProblem> &problems)
{
    if (!insertBatch())
        return false;
    sqlite3_finalize(m_insert);
    m_insert = nullptr;
    // Most exports have each code once: the index is built in one sort.
    if (exec("CREATE UNIQUE INDEX produtos_pkey ON produtos (codigo)"))
        return exec("COMMIT") || failSqlite(tr("concluir"));
    if (sqlite3_errcode(m_db) != SQLITE_CONSTRAINT)
        return failSqlite(tr("indexar os códigos"));
    if (!exec("CREATE INDEX produtos_repetidos ON produtos (codigo)") || !removeRepeats(problems)
        || !exec("DROP INDEX produtos_repetidos") || !exec("CREATE UNIQUE INDEX produtos_pkey ON produtos (codigo)")
        || !exec("COMMIT"))
        return failSqlite(tr("tirar os códigos repetidos"));
    return true;
}

bool SqliteCatalogWriter::removeRepeats(std::vector<RowProblem> &problems)
{
    const QByteArray select = QStringLiteral("SELECT rowid, %1 FROM produtos WHERE codigo IN "
                                             "(SELECT codigo FROM produtos GROUP BY codigo HAVING count(*) > 1) "
                                             "ORDER BY codigo, rowid")
                                  .arg(readBackColumns())
                                  .toUtf8();
    sqlite3_stmt *repeats = nullptr;
    if (sqlite3_prepare_v2(m_db, select.constData(), -1, &repeats, nullptr) != SQLITE_OK)
        return false;
    CatalogRows rows;
    while (sqlite3_step(repeats) == SQLITE_ROW)
        rows << sqliteRow(repeats);
    sqlite3_finalize(repeats);
    sqlite3_stmt *remove = nullptr;
    if (sqlite3_prepare_v2(m_db, "DELETE FROM produtos WHERE rowid = ?", -1, &remove, nullptr) != SQLITE_OK)
        return false;
    bool ok = true;
    for (const int line : laterRepeats(rows, problems)) {
        sqlite3_bind_int64(remove, 1, line);
        ok = ok && sqlite3_step(remove) == SQLITE_DONE;
        sqlite3_reset(remove);
    }
    sqlite3_finalize(remove);
    return ok;
}

void SqliteCatalogWriter::close()
{
    sqlite3_finalize(m_insert);
    m_insert = nullptr;
    sqlite3_close(m_db);
    m_db = nullptr;
}

bool SqliteCatalogWriter::commit()
{
    close();
    if (QString error = keepAccess(m_path, m_target); !error.isEmpty())
        return fail(error);
    if (QString error = replaceCatalogFile(m_path, m_target); !error.isEmpty())
        return fail(error);
    m_placed = true; // it is the catalogue now
    return true;
}
