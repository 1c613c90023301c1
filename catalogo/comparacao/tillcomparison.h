#pragma once

#include "catalogo/consulta/scalelabel.h"
#include "catalogo/importacao/importer.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// The price checker against the till: for every code of the till's price
// export, what the terminals show at a moment (the catalogue's promotion of
// that day, the store's own price, the lowest of two prices, a scale label's
// weight at the price per kilo rounded as the till rounds it) beside what the
// till charges then (its own promotion of that day counted the same way).
struct TillComparison
{
    struct Code
    {
        QString code;                        // as the till has it, without zeros in front
        QString description;                 // the till's
        std::optional<qint64> terminalCents; // none: the catalogue does not have it
        qint64 tillCents = 0;
        qint64 difference() const { return terminalCents.value_or(0) - tillCents; }
    };

    std::vector<Code> differing;  // the terminals show another price; the largest difference first
    std::vector<Code> onlyInTill; // the terminals say "Nao cadastrado" (or "Codigo invalido")
    qint64 compared = 0;          // the till's codes, each once
    qint64 onlyInCatalog = 0;     // about: the catalogue's products less the till's codes it has
    ImportReport read;            // the till export as read: its bad rows
    QString error;                // the catalogue could not answer: nothing is said of the codes

    bool agree() const { return error.isEmpty() && differing.empty() && onlyInTill.empty(); }
    // For a person: one line a code, "código; descrição; terminal; caixa; diferença", then the counts.
    QString text() const;
    // For a spreadsheet: the same columns, a header first, prices in centavos' Brazilian form.
    QString csv() const;
};

// Compares the till's export at `tillExport` (read as the importer reads an
// export) with `catalogue` (a SQLite file or a server's URL) as `store`'s
// terminals read it at `at`, scale labels read by `labels`.
TillComparison compareWithTill(const QString &tillExport, const QString &catalogue, const QString &store,
                               const std::optional<ScaleLabelLayout> &labels, const QDateTime &at);
