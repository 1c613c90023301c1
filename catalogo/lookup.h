#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

// What the catalogue said of one code.
struct Lookup
{
    enum class Result { Found, NotFound, Unavailable };

    Result result = Result::Unavailable;
    QString description;
    qint64 priceCents = 0;
    QString error; // why it was unavailable, for the log or a person
};

// The two display lines for a finished code: description and price when
// found; otherwise "Cod:" and the code over why there is no price.
struct TerminalLines
{
    QString line1;
    QString line2;

    bool operator==(const TerminalLines &) const = default;
};

// What the catalogue holds, for the operator: its products and when it was
// last written (invalid when the catalogue does not say).
struct CatalogSummary
{
    qint64 products = -1; // -1: could not be counted
    QDateTime updated;
};

Q_DECLARE_METATYPE(Lookup)
Q_DECLARE_METATYPE(CatalogSummary)

// A lookup given up on: no answer within the time a customer waits.
Lookup unanswered();

TerminalLines linesFor(const QString &typedCode, const Lookup &lookup);

// While the answer is awaited, and when it never comes.
TerminalLines waitingLines(const QString &typedCode);
TerminalLines unavailableLines(const QString &typedCode);
