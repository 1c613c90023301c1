#pragma once

#include "catalogo/consulta/lookup.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What the operator is told of the catalogue in use: where it is, how many
// products it holds and since when, the last lookup, and, while lookups
// fail, since when and why.
class CatalogStatus
{
public:
    // Whether a settled lookup changed the catalogue's availability.
    enum class Change { None, WentDown, CameBack };

    // `source` as the operator gave it: a file is named by its name only.
    explicit CatalogStatus(const QString &source);

    void describe(const CatalogSummary &summary);
    Change settle(const QDateTime &at, int terminal, const Lookup &lookup);
    // Out of reach since `at` (found at the start of the service, say), for `reason`.
    Change goDown(const QDateTime &at, const QString &reason);

    QString text() const;
    bool unavailable() const { return m_downSince.isValid(); }
    QString reason() const { return m_reason; }

private:
    QString summaryText() const;
    QString lastLookupText() const;

    struct LastLookup
    {
        QDateTime at;
        int terminal = 0;
        Lookup::Result result = Lookup::Result::Unavailable;
    };

    QString m_name;
    CatalogSummary m_summary;
    std::optional<LastLookup> m_last;
    QDateTime m_downSince;
    QString m_reason;
};

// A lookup's result in words: "encontrado", "não cadastrado", "indisponível".
QString resultWord(Lookup::Result result);
