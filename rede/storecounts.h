#pragma once

#include "catalogo/consulta/lookup.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <utility>

// A moment as the report keeps it: UTC, ISO 8601 with milliseconds; empty
// for none.
QString reportTime(const QDateTime &when);

// What a store's terminals looked up over some time, for the head office:
// per day and terminal, how many codes were found, not found and left
// unavailable, and when the last came; per day, each code not found and how
// often; and when the store was last seen serving (its heartbeat). Bounded:
// past MaxCodes codes, the others are counted together under OtherCodes.
struct StoreCounts
{
    static constexpr int MaxCodes = 1000;
    static inline const QString OtherCodes = QStringLiteral("*");

    struct Tally
    {
        qint64 found = 0, notFound = 0, unavailable = 0;
        QDateTime last;
    };
    struct Missing
    {
        qint64 times = 0;
        QDateTime last;
    };

    QMap<std::pair<QDate, int>, Tally> terminals;   // by day and terminal (1, 2)
    QMap<std::pair<QDate, QString>, Missing> codes; // by day and code not found
    QDateTime heartbeat;

    // One settled lookup; an invalid code counts as not found.
    void add(int terminal, Lookup::Result result, const QString &code, const QDateTime &when);
    // The store seen serving at `when`.
    void beat(const QDateTime &when);
    // Adds a later stretch of counts to these.
    void merge(const StoreCounts &later);
    bool isEmpty() const { return terminals.isEmpty() && codes.isEmpty() && !heartbeat.isValid(); }

    QJsonObject toJson() const;
    static StoreCounts fromJson(const QJsonObject &json);

private:
    void addMissing(const QDate &day, const QString &code, const Missing &seen);
};
