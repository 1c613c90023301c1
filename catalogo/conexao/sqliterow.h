#pragma once

#include <QVariant>

struct sqlite3_stmt;

// The current row of a SQLite statement: integers as integers, text as text,
// NULL as a null value.
QVariantList sqliteRow(sqlite3_stmt *statement);
