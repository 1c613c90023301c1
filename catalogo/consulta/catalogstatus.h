#pragma once

#include "catalogo/consulta/lookup.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What the operator is told of the catalogue in use: where it is, how many
// products it holds and since when, the last lookup, and, while lookups
// fail, since when and why; while the store's local copy answers for a server
// out of reach, since when and how current the copy is; and a copy that could
// not be made or renewed.
class CatalogStatus
{
public:
    // Whether a settled lookup changed where the answers come from.
    enum class Change { None, WentDown, CameBack, ByCopy };

    // `source` as the operator gave it: a file is named by its name only.
    explicit CatalogStatus(const QString &source);

    // What the catalogue holds, described at `at`: one that cannot be read
    // goes down (unless the local copy answers), one read again comes back.
    Change describe(const QDateTime &at, const CatalogSummary &summary);
    Change settle(const QDateTime &at, int terminal, const Lookup &lookup);
    // Out of reach since `at` (found at the start of the service, say), for `reason`.
    Change goDown(const QDateTime &at, const QString &reason);

    // After each look of the copy's keeper: empty when the copy is current.
    // Whether that changed since the last look.
    bool copyRefreshed(const QString &problem);

    QString text() const;
    bool unavailable() const { return m_downSince.isValid() && !m_byCopy.isValid(); }
    // Something the operator should see: no answers, answers from the copy,
    // or a copy that is not renewed.
    bool warning() const { return m_downSince.isValid() || !m_copyProblem.isEmpty(); }
    QString reason() const { return m_reason; }
    // While the copy answers: when it was last found current.
    QDateTime byCopy() const { return m_byCopy; }
    QString copyProblem() const { return m_copyProblem; }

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
    QDateTime m_byCopy;
    QString m_copyProblem;
};

// A moment as the operator reads it: the time today, the day and time before.
QString shortMoment(const QDateTime &at);

// A lookup's result in words: "encontrado", "não cadastrado", "indisponível".
QString resultWord(Lookup::Result result);
