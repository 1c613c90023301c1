// A build without libpq (the Windows one): PostgreSQL catalogues are refused
// by name before any connection is tried.
#include "catalogo/conexao/pgconnection.h"

#include <QCoreApplication>

bool PgConnection::available()
{
    return false;
}

PgConnection::PgConnection(PgParams params, const std::atomic<bool> *leaving)
    : m_params(std::move(params)),
      m_leaving(leaving)
{ }

// Nothing to release: no method here sets m_conn, so it stays null.
PgConnection::~PgConnection() = default;

// Refused, not Unreachable, since waiting cannot mend a build without libpq; the deadline goes
// unused because nothing is waited for.
bool PgConnection::open(int)
{
    return fail(Failure::Refused, QCoreApplication::translate("PgConnection", "esta versão não lê PostgreSQL"));
}

void PgConnection::close()
{ }

bool PgConnection::isOpen() const
{
    return false;
}

QString PgConnection::transport() const
{
    return {};
}

int PgConnection::port() const
{
    return 0;
}

int PgConnection::backendPid() const
{
    return 0;
}

bool PgConnection::checksServer() const
{
    return false;
}

QString PgConnection::sslMode() const
{
    return {};
}

// Goes through open() so the caller gets the same failure and message as when connecting; the rows
// passed in are left as they came, not cleared.
bool PgConnection::run(const QString &, const QStringList &, CatalogRows &, int)
{
    return open(0);
}

bool PgConnection::runTogether(const QList<Statement> &, int)
{
    return open(0);
}

bool PgConnection::beginCopy(const QString &)
{
    return open(0);
}

bool PgConnection::putCopy(const QByteArray &, int)
{
    return open(0);
}

// Ends in the same refusal as beginCopy() and putCopy().
bool PgConnection::endCopy(int)
{
    return open(0);
}
