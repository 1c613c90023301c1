#pragma once

#include "catalogo/conexao/catalogconnection.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>

#include <atomic>
#include <utility>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

// What libpq connects with: keyword/value pairs, each value given on its own
// and never read as a connection string.
using PgParams = std::vector<std::pair<QByteArray, QByteArray>>;

// A PostgreSQL connection through libpq where nothing waits without a limit:
// connecting and each statement have a deadline, the socket is waited on in
// short slices, and a flag another thread sets ends the wait at once. A
// statement past its deadline drops the connection (the server notices and
// ends it). Statements go as the protocol's unnamed statements with
// parameters, which poolers accept in every mode, except those kept prepared
// (keepPrepared), for a connection straight to the server, which keeps them
// for its session.
class PgConnection final : public CatalogConnection
{
public:
    // Whether this build reads PostgreSQL at all.
    static bool available();

    explicit PgConnection(PgParams params, const std::atomic<bool> *leaving = nullptr);
    ~PgConnection() override;
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // A login that does not end within `deadlineMs` is kept going (for up to
    // LoginKeptMs): the next open() carries on with it.
    bool open(int deadlineMs) override;
    bool connecting() const override;
    static constexpr int LoginKeptMs = 30000;
    void close() override;
    bool isOpen() const override;
    QString transport() const override;
    int port() const override;
    bool checksServer() const override;
    QString sslMode() const override;
    int backendPid() const override;
    bool run(const QString &sql, const QStringList &parameters, CatalogRows &rows, int deadlineMs) override;
    void keepPrepared(const QStringList &statements, int deadlineMs) override;
    // Statements that go and are answered in one round trip (libpq's
    // pipeline), as one transaction when they begin and end one: after one
    // the server refuses, the rest are not run. No rows are kept. False when
    // one was refused (sqlState() says why, failure() is Statement), when
    // nothing went (Unreachable) or the answers did not all come (Deadline:
    // the server may have run them).
    struct Statement
    {
        QString sql;
        QStringList parameters;
    };
    bool runTogether(const QList<Statement> &statements, int deadlineMs);

    // A COPY … FROM STDIN: started, given its data a chunk at a time, ended.
    // No deadline: a large import takes its time.
    // COPY FROM STDIN: rows sent a chunk at a time, each taken by the server
    // within `deadlineMs` (or the connection is given up), and its end
    // answered within `deadlineMs`.
    bool beginCopy(const QString &copy);
    bool putCopy(const QByteArray &chunk, int deadlineMs);
    bool endCopy(int deadlineMs);
    // The SQLSTATE of the last statement refused, or empty.
    QByteArray sqlState() const override { return m_sqlState; }

private:
    bool flushWithin(const QDeadlineTimer &deadline, int deadlineMs);
    bool wait(bool forWriting, const QDeadlineTimer &deadline);
    PGresult *resultWithin(const QDeadlineTimer &deadline);
    bool failConnecting(const QByteArray &libpqMessage);
    bool failStatement(PGresult *result);
    bool leaving() const;

    PgParams m_params;
    const std::atomic<bool> *m_leaving;
    bool startLogin(const QDeadlineTimer &deadline, int deadlineMs);
    bool loginUnderWay() const;
    bool sendStatement(const QString &sql, const QStringList &parameters);
    bool resultsWithin(const QDeadlineTimer &deadline, CatalogRows &rows);

    PGconn *m_conn = nullptr;
    int m_login = 0;              // libpq's polling state while logging in
    QElapsedTimer m_loginStarted; // valid while a login is under way
    QByteArray m_sqlState;
    QHash<QString, QByteArray> m_prepared; // statement, its name on this connection
};
