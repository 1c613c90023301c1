#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

using CatalogRows = QList<QVariantList>;

// One connection to where the catalogue is kept, for the thread that made it:
// statements with parameters (written as ?), each within a deadline. Numbers
// come back as integers, truth values as 1 or 0 (as SQLite gives them), text
// as text, NULL as a null value.
class CatalogConnection
{
public:
    enum class Failure {
        None,
        Statement,   // the database refused the statement
        Deadline,    // no answer in time, or stopped because the program is leaving
        Unreachable, // no connection for now: refused, timed out, no route; may get better
        Refused,     // the server said no (credentials, database): will not get better by waiting
    };

    virtual ~CatalogConnection() = default;

    // Connects within `deadlineMs`; false, with failure() and error(), when it cannot.
    virtual bool open(int deadlineMs) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Whether a connection that did not open in time is still being made,
    // which the next open() carries on with.
    virtual bool connecting() const { return false; }
    // Runs one statement; false, with failure() and error(), when it fails.
    virtual bool run(const QString &sql, const QStringList &parameters, CatalogRows &rows, int deadlineMs) = 0;
    // Statements run again and again, kept parsed and planned for this
    // connection where that is worth it; run() then uses them. A file's
    // connection keeps every statement so already.
    virtual void keepPrepared(const QStringList &statements, int deadlineMs)
    {
        Q_UNUSED(statements);
        Q_UNUSED(deadlineMs);
    }
    // How an open connection travels, for a person: "TLS (TLSv1.3)", "sem TLS";
    // empty for a file.
    virtual QString transport() const { return {}; }
    // The port the connection went to (a server's or a pooler's), and the
    // server process the connection's start named (a pooler names one of its
    // own); 0 for a file.
    virtual int port() const { return 0; }
    virtual int backendPid() const { return 0; }
    // Whether nobody on the way can read the connection or stand in for the
    // server: a file, a local socket, or TLS that checks the server's
    // certificate (sslmode verify-ca or verify-full). The mode in effect is
    // said by sslMode().
    virtual bool checksServer() const { return true; }
    virtual QString sslMode() const { return {}; }
    // The SQLSTATE of the last statement's failure, where the server gives one:
    // what a caller tells its failures apart by (never the server's words,
    // which a translated server changes).
    virtual QByteArray sqlState() const { return {}; }

    Failure failure() const { return m_failure; }
    // What failed and what to do, for the operator.
    QString error() const { return m_error; }
    // The server's own words, when error() says them otherwise: for the log.
    QString detail() const { return m_detail; }

protected:
    bool fail(Failure failure, const QString &error, const QString &detail = {})
    {
        m_failure = failure;
        m_error = error;
        m_detail = detail;
        return false;
    }
    bool succeed()
    {
        m_failure = Failure::None;
        m_error.clear();
        m_detail.clear();
        return true;
    }

private:
    Failure m_failure = Failure::None;
    QString m_error;
    QString m_detail;
};
