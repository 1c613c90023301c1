/*
 * Copies a statement's current row into Qt values, choosing each value's type by what the row
 * itself stores, not by the column's declared type.
 */
#include "catalogo/conexao/sqliterow.h"

#include <sqlite3.h>

namespace {

QVariant columnValue(sqlite3_stmt *row, int column)
{
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(row, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(row, column));
    case SQLITE_NULL:
        // An invalid QVariant: it reads as an empty string or 0, so callers must test for null to
        // tell the difference.
        return {};
    case SQLITE_BLOB:
        return QVariant(
            QByteArray(static_cast<const char *>(sqlite3_column_blob(row, column)), sqlite3_column_bytes(row, column)));
    default:
        // The length comes from SQLite, so a NUL inside the text does not cut it.
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row, column)),
                                          sqlite3_column_bytes(row, column)));
    }
}

} // namespace

// The statement must stand on a row, its last step having returned SQLITE_ROW.
QVariantList sqliteRow(sqlite3_stmt *statement)
{
    const int columns = sqlite3_column_count(statement);
    QVariantList values;
    values.reserve(columns);
    for (int column = 0; column < columns; ++column)
        values << columnValue(statement, column);
    return values;
}
