#pragma once

#include "catalogo/conexao/catalogconnection.h"
#include "catalogo/importacao/importer.h"
#include "catalogo/importacao/tablecolumns.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Writes a new catalogue a row at a time, beside the one in use, which it
// replaces in one step only when committed: until then (and when dropped
// without a commit) readers see the old one, untouched. Rows go in as they
// come, each with its line; the database finds the codes that came again and
// builds the key's index, so nothing grows with the export but the database.
class CatalogWriter
{
public:
    // A writer for `target` (a SQLite file, or a PostgreSQL URL); empty, with
    // the reason in `error`, when it cannot start. With a `store`, of that
    // store's prices (storePriceColumns) in a server's catalogue.
    static std::unique_ptr<CatalogWriter> to(const QString &target, const std::vector<TableColumn> &columns,
                                             QString &error, const QString &store = {});

    virtual ~CatalogWriter() = default;

    // A row, kept under its line (or its place among the rows, when it has none).
    bool add(const ProductRow &row)
    {
        ++m_rows;
        return write(row, row.line > 0 ? row.line : static_cast<int>(m_rows));
    }
    // The rows written, less those of codes that came again.
    std::size_t rows() const { return m_rows; }
    // Of the rows with the same code, keeps the first; a later one with other
    // data is added to `problems`. Then builds the key.
    virtual bool finish(std::vector<RowProblem> &problems) = 0;
    // Puts the new catalogue in the place of the old one.
    virtual bool commit() = 0;

    QString error() const { return m_error; }
    // What a person should know of a write that went well (it waited), or empty.
    QString note() const { return m_note; }
    // Told at once, while the write waits for something (another import, a
    // reader's open transaction): what it waits for.
    void setWaitNotice(std::function<void(const QString &)> notice) { m_waitNotice = std::move(notice); }

protected:
    explicit CatalogWriter(std::vector<TableColumn> columns) : m_columns(std::move(columns)) { }

    void noteThat(const QString &note) { m_note = note; }
    void tellWaiting(const QString &what) const
    {
        if (m_waitNotice)
            m_waitNotice(what);
    }

    bool fail(const QString &error)
    {
        m_error = error;
        return false;
    }

    virtual bool write(const ProductRow &row, int line) = 0;

    // The select list that reads a written row back for laterRepeats.
    QString readBackColumns() const;

    // The rows of codes that came more than once, each as its line followed by
    // the columns of catalogRowSelect, ordered by code and line: the lines
    // to remove, and a problem for each that differs from its code's first.
    std::vector<int> laterRepeats(const CatalogRows &rows, std::vector<RowProblem> &problems);

    std::vector<TableColumn> m_columns;

private:
    std::function<void(const QString &)> m_waitNotice;
    QString m_note;
    QString m_error;
    std::size_t m_rows = 0;
};
