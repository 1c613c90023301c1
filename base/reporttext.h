#pragma once

#include <QString>

// Texts every report shares: the log's, the head office's, the till comparison's.

// "1 vez", "3 vezes": a count and its word, in the singular for one.
QString counted(qint64 count, const char *one, const char *many);
// A text field of a spreadsheet row: quoted when it holds the separator, a
// quote or a line break, and never read as a formula (a leading =, +, - or @
// is kept as text behind a ').
QString csvText(const QString &text);
