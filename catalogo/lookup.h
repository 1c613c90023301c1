#pragma once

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

Q_DECLARE_METATYPE(Lookup)

TerminalLines linesFor(const QString &typedCode, const Lookup &lookup);

// While the answer is awaited, and when it never comes.
TerminalLines waitingLines(const QString &typedCode);
TerminalLines unavailableLines(const QString &typedCode);
