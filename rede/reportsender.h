#pragma once

#include "catalogo/conexao/pgconnection.h"
#include "rede/storecounts.h"

#include <QList>
#include <QString>

// Sends a store's counts to the head office: through the function
// relatorio_enviar (packaging/postgresql/relatorio-lojas.sql) on its
// catalogue's server, on the connection it is given (the catalogue's own,
// lent between lookups), which takes them only for the stores its login is
// listed for, into the table relatorio_lojas. Each batch goes in one call,
// under an id of its own that the table's key holds once: a batch sent again
// (its COMMIT's answer lost) is not counted twice. Batches not known to have
// arrived wait in a file, across restarts too, and go when the server is
// back; while none has been tried, later counts join the last one, so an
// outage of days keeps one batch.
class ReportSender
{
public:
    static constexpr int MaxBatches = 100; // beyond: later counts join the last batch
    // What the pending file of that many batches may take, with room to spare.
    static constexpr qint64 MaxPendingBytes = 16LL * 1024 * 1024;
    static inline const char *const Table = "relatorio_lojas";
    static inline const char *const Function = "relatorio_enviar";

    ReportSender(QString store, QString pendingFile);

    // Adds `recorded` as a batch and sends every batch waiting, oldest first,
    // on `server` (none: no connection open now). Empty when all went;
    // otherwise why not (they wait in the file).
    QString send(const StoreCounts &recorded, PgConnection *server);
    // Keeps `recorded` in the file, unsent, for the next send.
    bool keep(const StoreCounts &recorded);
    // Batches waiting to go.
    qsizetype waiting() const { return m_batches.size(); }

private:
    struct Batch
    {
        QString id;
        StoreCounts counts;
        bool committed = false; // its COMMIT went, with no answer: it may have arrived
    };
    enum class Outcome { Sent, NotSent, Unknown, Refused };

    void add(const StoreCounts &recorded);
    Outcome sendOne(const Batch &batch, PgConnection &db);
    void load();
    bool save() const;

    QString m_store;
    QString m_file;
    QList<Batch> m_batches;
    QString m_problem; // why the last batch did not go
};
