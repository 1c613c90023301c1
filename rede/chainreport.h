#pragma once

#include "catalogo/conexao/pgconnection.h"
#include "registro/relatorio.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

// The head office's view of its stores, from what they reported (see
// ReportSender): per store, its last heartbeat, its lookups a day and its
// terminals' last lookups; across stores, the codes not found, most
// looked-up first.
struct ChainReport
{
    struct Store
    {
        QDateTime lastHeartbeat;
        QList<DayReport> days;
        QMap<int, QDateTime> terminals; // each terminal's last lookup
    };
    struct MissingCode
    {
        QString code;
        qint64 times = 0;
        int stores = 0;
    };

    QMap<QString, Store> stores;
    QList<MissingCode> codes;

    static constexpr int CodesShown = 50;
    // What the report reads: the stores' figures summed by day (see
    // relatorio-lojas.sql), kept beside the rows they came in.
    static inline const char *const Table = "relatorio_lojas_dias";

    // Reads the reports from `since` on (every day when invalid). Empty, with
    // the reason in `error`, when they cannot be read.
    static ChainReport read(PgConnection &db, const QDate &since, QString &error);

    // A terminal that looked nothing up for `silence` while its store was
    // serving (its heartbeat within `silence` of `now`): it may be out of order.
    static bool silent(const Store &store, const QDateTime &lastLookup, const QDateTime &now, qint64 silenceSecs);

    QString text(const QDateTime &now, qint64 silenceSecs) const;
    // For a spreadsheet: the stores' days, their terminals, and the codes
    // not found, three tables one after the other, separated by semicolons.
    QString csv(const QDateTime &now, qint64 silenceSecs) const;
};
