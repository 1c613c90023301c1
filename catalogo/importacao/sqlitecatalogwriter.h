#pragma once

#include "base/lockedfile.h"
#include "catalogo/importacao/catalogwriter.h"

struct sqlite3;
struct sqlite3_stmt;

// A new SQLite file beside the catalogue (a hidden .NAME.XXXXXX.novo, which a
// later import removes when a killed one left it), renamed over it when
// committed, keeping its owner, group and mode. The rows go into a plain
// table, each at its line's rowid, a batch at a time; the key's index is built
// once at the end.
class SqliteCatalogWriter final : public CatalogWriter
{
public:
    SqliteCatalogWriter(const QString &target, std::vector<TableColumn> columns);
    ~SqliteCatalogWriter() override;

    bool write(const ProductRow &row, int line) override;
    bool finish(std::vector<RowProblem> &problems) override;
    bool commit() override;

private:
    bool open();
    bool insertBatch();
    bool exec(const char *sql);
    bool failSqlite(const QString &what);
    bool removeRepeats(std::vector<RowProblem> &problems);
    void close();

    QString m_target;  // the file behind the path given
    QString m_path;    // the new file
    LockedFile m_held; // not a leftover while this import runs
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
    // Rows wait here to be inserted a batch at a time: SQLite's insert then
    // runs many times over, its code and data kept in the processor's caches,
    // rather than once between two rows' checks (which made it a fifth
    // slower). Each row is its line, then its columns' values; texts are
    // copied into m_batchTexts, where `value` is their place.
    struct BatchValue
    {
        enum class Kind { Null, Number, Text } kind = Kind::Null;
        qint64 value = 0;
        qsizetype size = 0;
    };
    std::vector<BatchValue> m_batch;
    QByteArray m_batchTexts;
    bool m_placed = false;
};
