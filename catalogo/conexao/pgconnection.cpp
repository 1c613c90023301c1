#include "catalogo/conexao/pgconnection.h"

#include "catalogo/conexao/hostaddress.h"
#include "catalogo/conexao/netsystem.h"
#include "catalogo/conexao/passwordfile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <libpq-fe.h>

#include <algorithm>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PgConnection", text);
}

// How long one wait on the socket lasts before the leaving flag is looked at.
constexpr int sliceMs = 50;

// Type numbers of the boolean and integer types (pg_type's oid).
constexpr Oid boolOid = 16, int8Oid = 20, int2Oid = 21, int4Oid = 23;

// SQLSTATE classes of a server that may answer later: connection problems,
// too many connections, a server starting up or shutting down.
bool mayGetBetter(const QString &sqlState)
{
    // 57P03, a server starting up, matches; 57014, a cancelled statement, does not, hence the P.
    return sqlState.startsWith(QLatin1String("08")) || sqlState.startsWith(QLatin1String("53"))
           || sqlState.startsWith(QLatin1String("57P"));
}

// Our statements mark parameters with ?; the protocol numbers them.
QByteArray numberedParameters(const QString &sql)
{
    QByteArray numbered;
    int n = 0;
    // "a = ? AND b = ?" becomes "a = $1 AND b = $2". Every ? counts, even inside quotes, so a
    // statement must not hold one as plain text.
    for (const char c : sql.toUtf8()) {
        if (c == '?')
            numbered += '$' + QByteArray::number(++n);
        else
            numbered += c;
    }
    return numbered;
}

QVariant valueAt(const PGresult *result, int row, int column)
{
    if (PQgetisnull(result, row, column))
        return {};
    const char *text = PQgetvalue(result, row, column);
    switch (PQftype(result, column)) {
    case boolOid:
        return QVariant(qlonglong(text[0] == 't'));
    case int8Oid:
    case int2Oid:
    case int4Oid:
        return QVariant(QByteArray(text).toLongLong());
    default:
        return QVariant(QString::fromUtf8(text));
    }
}

void ignoreNotice(void *, const char *)
{ }

QString notInTime(int deadlineMs)
{
    // 1500 ms reads "1,5" in the Brazilian format.
    return tr("o servidor não respondeu em %1 s")
        .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(deadlineMs / 1000.0, 'f', 1));
}

} // namespace

bool PgConnection::available()
{
    return true;
}

PgConnection::PgConnection(PgParams params, const std::atomic<bool> *leaving)
    : m_params(std::move(params)),
      m_leaving(leaving)
{ }

PgConnection::~PgConnection()
{
    close();
}

bool PgConnection::leaving() const
{
    return m_leaving && m_leaving->load(std::memory_order_relaxed);
}

bool PgConnection::open(int deadlineMs)
{
    const QDeadlineTimer deadline(deadlineMs);
    if (!loginUnderWay() && !startLogin(deadline, deadlineMs))
        return false;
    while (m_login != PGRES_POLLING_OK) {
        if (m_login == PGRES_POLLING_FAILED)
            return failConnecting(PQerrorMessage(m_conn));
        if (!wait(m_login == PGRES_POLLING_WRITING, deadline)) {
            // The caller gives up, the login does not: the next open goes on
            // with it, where starting again would throw away the pooler's
            // and the server's work (a thousand stores' logins at once).
            if (leaving())
                close();
            return fail(Failure::Unreachable, leaving() ? tr("o programa está terminando") : notInTime(deadlineMs));
        }
        m_login = PQconnectPoll(m_conn);
    }
    m_loginStarted.invalidate();
    PQsetErrorVerbosity(m_conn, PQERRORS_DEFAULT);
    return succeed();
}

bool PgConnection::loginUnderWay() const
{
    return m_conn && m_loginStarted.isValid() && m_loginStarted.elapsed() < LoginKeptMs
           && m_login != PGRES_POLLING_FAILED;
}

bool PgConnection::connecting() const
{
    return loginUnderWay();
}

// A new connection started: the server's name found within the deadline,
// then libpq's login begun.
bool PgConnection::startLogin(const QDeadlineTimer &deadline, int deadlineMs)
{
    close();
    PgParams params = m_params;
    if (const auto host = std::find_if(params.begin(), params.end(), [](const auto &p) { return p.first == "host"; });
        host != params.end() && HostAddress::needsLookup(host->second)) {
        // libpq tries each address found in turn, checking a certificate
        // against the name (given once for each address).
        const HostAddress found = HostAddress::of(host->second, deadline, m_leaving);
        if (found.outcome == HostAddress::Outcome::NotInTime)
            return fail(
                Failure::Unreachable,
                leaving()
                    ? tr("o programa está terminando")
                    : tr("o servidor de nomes não achou %1 em %2 s")
                          .arg(QString::fromUtf8(host->second),
                               QLocale(QLocale::Portuguese, QLocale::Brazil).toString(deadlineMs / 1000.0, 'f', 1)));
        if (found.outcome == HostAddress::Outcome::Found) {
            host->second = QList<QByteArray>(found.addresses.size(), host->second).join(',');
            params.emplace_back("hostaddr", found.addresses.join(','));
        }
    }
    std::vector<const char *> keys, values;
    for (const auto &[key, value] : params) {
        keys.push_back(key.constData());
        values.push_back(value.constData());
    }
    keys.push_back("client_encoding");
    values.push_back("UTF8");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    m_conn = PQconnectStartParams(keys.data(), values.data(), 0);
    if (!m_conn)
        return fail(Failure::Unreachable, tr("sem memória para a conexão"));
    if (PQstatus(m_conn) == CONNECTION_BAD) // a socket that is not there fails at once
        return failConnecting(PQerrorMessage(m_conn));
    PQsetErrorVerbosity(m_conn, PQERRORS_VERBOSE); // the SQLSTATE of a refusal
    PQsetNoticeProcessor(m_conn, &ignoreNotice, nullptr);
    m_login = PGRES_POLLING_WRITING;
    m_loginStarted.start();
    return true;
}

// What failed while connecting, and whether waiting may mend it: the server's
// refusal (credentials, a database that does not exist) or a TLS setting will
// not; a server out of reach, starting or too busy may. Told apart by what
// libpq says of the connection and by the server's SQLSTATE, never by libpq's
// words, which are in the system's language; those go to the log.
bool PgConnection::failConnecting(const QByteArray &libpqMessage)
{
    const bool neededPassword = PQconnectionNeedsPassword(m_conn);
    const bool usedPassword = PQconnectionUsedPassword(m_conn);
    const QString where =
        QStringLiteral("%1, porta %2").arg(QString::fromUtf8(PQhost(m_conn)), QString::fromUtf8(PQport(m_conn)));
    close();
    QString message = QString::fromUtf8(libpqMessage);
    message.remove(QRegularExpression(QStringLiteral("\\n?LOCATION:[^\\n]*")));
    // With verbose errors, the server's refusal is "SEVERITY:  SQLSTATE: text",
    // the severity word in the server's language.
    const QRegularExpressionMatch state =
        QRegularExpression(QStringLiteral("(?:^|\\n|: )[^\\s:]+:  ([0-9A-Z]{5}): ")).match(message);
    if (state.hasMatch())
        message.remove(state.capturedStart(1), state.capturedLength(1) + 2);
    // libpq's advice for a missing CA file is to stop checking the server.
    message.remove(QRegularExpression(QStringLiteral("\\n?Either provide the file[^\\n]*")));
    message = message.trimmed();
    const QString sqlState = state.captured(1);
    static const QRegularExpression missingCa(QStringLiteral("\"([^\"]*root\\.crt|[^\"]*\\.crt)\""));
    static const QRegularExpression otherName(
        QStringLiteral("server certificate for \"([^\"]*)\".* does not match host name \"([^\"]*)\""));
    if (neededPassword)
        return fail(Failure::Refused,
                    tr("o servidor pede uma senha e não há nenhuma para este usuário e este banco no arquivo de "
                       "senhas do PostgreSQL (%1, ou o indicado por PGPASSFILE, com permissão 0600 e uma linha "
                       "servidor:porta:banco:usuário:senha) nem em PGPASSWORD; confira também o nome do banco na URL")
                        .arg(passwordFileName()),
                    message);
    if (sqlState == QLatin1String("3D000"))
        return fail(Failure::Refused, tr("o banco de dados não existe nesse servidor: confira o nome do banco na URL"),
                    message);
    // A pooler says a SCRAM exchange that failed is a protocol violation.
    if (sqlState == QLatin1String("28P01")
        || (usedPassword && (sqlState.startsWith(QLatin1String("28")) || sqlState == QLatin1String("08P01"))))
        return fail(Failure::Refused,
                    tr("a senha não confere; veja a senha deste usuário em PGPASSWORD ou no arquivo de senhas (%1, "
                       "ou o indicado por PGPASSFILE)")
                        .arg(passwordFileName()),
                    message);
    if (state.hasMatch())
        return fail(mayGetBetter(sqlState) ? Failure::Unreachable : Failure::Refused,
                    tr("o servidor recusou a conexão (%1): %2").arg(sqlState, message), message);
    // OpenSSL's own words, in English on every system.
    if (message.contains(QLatin1String("certificate verify failed")))
        return fail(Failure::Refused,
                    tr("o certificado do servidor não foi assinado pela autoridade do arquivo de CA (sslrootcert): "
                       "ponha nele o certificado da CA da rede"),
                    message);
    if (const QRegularExpressionMatch name = otherName.match(message); name.hasMatch())
        return fail(Failure::Refused,
                    tr("o certificado do servidor é de %1, não de %2: dê na URL o nome que o certificado traz")
                        .arg(name.captured(1), name.captured(2)),
                    message);
    if (const QRegularExpressionMatch ca = missingCa.match(message);
        ca.hasMatch() && !QFileInfo::exists(ca.captured(1)))
        return fail(Failure::Refused,
                    tr("o arquivo de CA %1 (sslrootcert) não existe: ponha nele o certificado da autoridade que "
                       "assinou o do servidor")
                        .arg(ca.captured(1)),
                    message);
    if (message.contains(QLatin1String("SSL")))
        return fail(Failure::Refused, tr("a conexão TLS com o servidor falhou: confira sslmode e o arquivo de CA"),
                    message);
    return fail(Failure::Unreachable,
                tr("ninguém atendeu em %1: veja se o servidor (ou o PgBouncer) está no ar e se o endereço e a "
                   "porta da URL estão certos")
                    .arg(where),
                message);
}

void PgConnection::close()
{
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_loginStarted.invalidate();
    m_prepared.clear(); // the server forgets them with the session
}

bool PgConnection::isOpen() const
{
    // Tells what libpq knows so far; a link that broke silently still counts as open until
    // something is sent or read.
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

QString PgConnection::transport() const
{
    if (!isOpen())
        return {};
    if (!PQsslInUse(m_conn))
        return QCoreApplication::translate("PgConnection", "sem TLS");
    return QStringLiteral("TLS (%1)").arg(QString::fromUtf8(PQsslAttribute(m_conn, "protocol")));
}

int PgConnection::port() const
{
    return isOpen() ? QByteArray(PQport(m_conn)).toInt() : 0;
}

bool PgConnection::checksServer() const
{
    if (!isOpen())
        return false;
    const QString host = QString::fromUtf8(PQhost(m_conn));
    if (host.startsWith(u'/') || host.startsWith(u'@'))
        return true; // a Unix socket (or an abstract one)
    const QString mode = sslMode();
    return PQsslInUse(m_conn) && (mode == u"verify-full" || mode == u"verify-ca");
}

QString PgConnection::sslMode() const
{
    QString mode;
    if (PQconninfoOption *options = m_conn ? PQconninfo(m_conn) : nullptr) {
        for (const PQconninfoOption *option = options; option->keyword; ++option) {
            if (qstrcmp(option->keyword, "sslmode") == 0 && option->val)
                mode = QString::fromUtf8(option->val);
        }
        PQconninfoFree(options);
    }
    return mode;
}

int PgConnection::backendPid() const
{
    return isOpen() ? PQbackendPID(m_conn) : 0;
}

// Waits for the socket within the deadline, a slice at a time; false when the
// deadline passed or the program is leaving.
bool PgConnection::wait(bool forWriting, const QDeadlineTimer &deadline)
{
    const int socket = PQsocket(m_conn);
    if (socket < 0)
        return true; // libpq reports what is wrong on its next step
    while (!leaving()) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        const int slice = left < 0 ? sliceMs : static_cast<int>(std::min<qint64>(left, sliceMs));
        if (NetSystem::waitReady(socket, forWriting, slice))
            return true;
    }
    return false;
}

// The next result of the statement sent, once it has come whole; null when
// there is none left, or (with isOpen() false) when none came in time.
PGresult *PgConnection::resultWithin(const QDeadlineTimer &deadline)
{
    // PQgetResult would block, with no deadline, while libpq is still busy, so it is called only
    // after this loop.
    while (PQisBusy(m_conn)) {
        if (!wait(false, deadline) || !PQconsumeInput(m_conn)) {
            // The answer could still arrive later and be taken for the next statement's, so the
            // connection cannot be kept.
            close();
            return nullptr;
        }
    }
    return PQgetResult(m_conn);
}

bool PgConnection::failStatement(PGresult *result)
{
    const QString message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    const QByteArray sqlState = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    m_sqlState = sqlState;
    PQclear(result);
    return fail(Failure::Statement, message);
}

bool PgConnection::run(const QString &sql, const QStringList &parameters, CatalogRows &rows, int deadlineMs)
{
    rows.clear();
    m_sqlState.clear();
    if (!isOpen())
        return fail(Failure::Unreachable, tr("sem conexão com o servidor"));
    if (!sendStatement(sql, parameters)) {
        const QString message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        close();
        return fail(Failure::Unreachable, message);
    }
    const QDeadlineTimer deadline(deadlineMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                 : QDeadlineTimer(deadlineMs));
    const bool ok = resultsWithin(deadline, rows);
    if (!m_conn)
        return fail(Failure::Deadline, leaving() ? tr("o programa está terminando") : notInTime(deadlineMs));
    return ok ? succeed() : false;
}

bool PgConnection::runTogether(const QList<Statement> &statements, int deadlineMs)
{
    m_sqlState.clear();
    // A server that ended the session meanwhile (stopped, restarted) said so
    // on the socket, its last words and then the socket's end: found before
    // sending, a new session is tried.
    if (isOpen()
        && (!PQconsumeInput(m_conn) || PQisBusy(m_conn) || !PQconsumeInput(m_conn)
            || PQstatus(m_conn) != CONNECTION_OK)) {
        close();
        if (!open(deadlineMs))
            return false;
    }
    if (!isOpen())
        return fail(Failure::Unreachable, tr("sem conexão com o servidor"));
    bool sent = PQenterPipelineMode(m_conn);
    for (const Statement &statement : statements)
        sent = sent && sendStatement(statement.sql, statement.parameters);
    if (!sent || !PQpipelineSync(m_conn)) {
        const QString message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        close();
        return fail(Failure::Unreachable, message);
    }
    const QDeadlineTimer deadline(deadlineMs);
    bool ok = true;
    CatalogRows none;
    for (qsizetype i = 0; i < statements.size() && m_conn; ++i)
        ok = resultsWithin(deadline, none) && ok; // an aborted one's result is an error too
    // The sync's own result, then none.
    PGresult *synced = m_conn ? resultWithin(deadline) : nullptr;
    bool whole = synced && PQresultStatus(synced) == PGRES_PIPELINE_SYNC;
    PQclear(synced);
    if (whole) {
        PGresult *more = resultWithin(deadline);
        whole = !more && m_conn;
        PQclear(more);
    }
    if (!whole || !PQexitPipelineMode(m_conn)) {
        const bool refused = !ok && failure() == Failure::Statement; // then nothing was committed
        close();
        return refused ? false
                       : fail(Failure::Deadline, leaving() ? tr("o programa está terminando") : notInTime(deadlineMs));
    }
    return ok ? succeed() : false;
}

// A statement kept prepared goes by its name, any other as an unnamed one.
bool PgConnection::sendStatement(const QString &sql, const QStringList &parameters)
{
    QList<QByteArray> texts;
    std::vector<const char *> values;
    for (const QString &parameter : parameters)
        texts << parameter.toUtf8();
    for (const QByteArray &text : std::as_const(texts))
        values.push_back(text.constData());
    const int count = static_cast<int>(values.size());
    if (const auto kept = m_prepared.constFind(sql); kept != m_prepared.cend())
        return PQsendQueryPrepared(m_conn, kept->constData(), count, values.data(), nullptr, nullptr, 0);
    return PQsendQueryParams(m_conn, numberedParameters(sql).constData(), count, nullptr, values.data(), nullptr,
                             nullptr, 0);
}

// Every result of the statement sent, its rows into `rows`; false when the
// server refused it (the connection is closed when the deadline passed).
bool PgConnection::resultsWithin(const QDeadlineTimer &deadline, CatalogRows &rows)
{
    bool ok = true;
    while (PGresult *result = resultWithin(deadline)) {
        switch (PQresultStatus(result)) {
        case PGRES_TUPLES_OK:
            for (int row = 0; row < PQntuples(result); ++row) {
                QVariantList values;
                for (int column = 0; column < PQnfields(result); ++column)
                    values << valueAt(result, row, column);
                rows << values;
            }
            [[fallthrough]];
        case PGRES_COMMAND_OK:
            PQclear(result);
            break;
        case PGRES_PIPELINE_ABORTED: // after one refused, which said why
            PQclear(result);
            ok = false;
            break;
        default:
            ok = failStatement(result);
        }
    }
    return ok;
}

// Each statement parsed and planned once for this session; one the server
// refuses to prepare is sent unnamed, as any other.
void PgConnection::keepPrepared(const QStringList &statements, int deadlineMs)
{
    const QDeadlineTimer deadline(deadlineMs);
    for (const QString &sql : statements) {
        if (!isOpen() || m_prepared.contains(sql))
            continue;
        const QByteArray name = "lumicador_" + QByteArray::number(m_prepared.size());
        CatalogRows none;
        if (PQsendPrepare(m_conn, name.constData(), numberedParameters(sql).constData(), 0, nullptr)
            && resultsWithin(deadline, none))
            m_prepared.insert(sql, name);
    }
    if (isOpen())
        succeed();
}

// On success the connection stays in COPY mode and takes no other statement until endCopy() is
// through.
bool PgConnection::beginCopy(const QString &copy)
{
    if (!isOpen())
        return fail(Failure::Unreachable, tr("sem conexão com o servidor"));
    if (!PQsendQuery(m_conn, copy.toUtf8().constData()))
        return fail(Failure::Statement, QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    const QDeadlineTimer noLimit(QDeadlineTimer::Forever);
    PGresult *started = resultWithin(noLimit);
    if (!started)
        return fail(Failure::Unreachable, tr("a conexão caiu"));
    if (PQresultStatus(started) == PGRES_COPY_IN) {
        PQclear(started);
        // From here PQputCopyData returns 0 when there is no room, instead of blocking where no
        // deadline could reach it.
        PQsetnonblocking(m_conn, 1);
        return succeed();
    }
    failStatement(started);
    // Uses up what is left of the refused COPY, so that the connection can take another statement.
    while (PGresult *rest = resultWithin(noLimit))
        PQclear(rest);
    return false;
}

// What was queued goes out within the deadline: the connection sends without
// blocking during COPY, so a server that takes nothing more is given up.
bool PgConnection::flushWithin(const QDeadlineTimer &deadline, int deadlineMs)
{
    for (;;) {
        // 0 means all has gone out, 1 that some is still queued, -1 that sending failed.
        const int left = PQflush(m_conn);
        if (left == 0)
            return true;
        if (left < 0)
            return fail(Failure::Unreachable, QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        if (!wait(true, deadline)) {
            close();
            return fail(Failure::Deadline, leaving() ? tr("o programa está terminando") : notInTime(deadlineMs));
        }
    }
}

bool PgConnection::putCopy(const QByteArray &chunk, int deadlineMs)
{
    // One deadline for the whole chunk, however many flushes it takes.
    const QDeadlineTimer deadline(deadlineMs);
    for (;;) {
        // The length goes as an int, so a chunk has to stay under 2 GiB.
        const int queued = PQputCopyData(m_conn, chunk.constData(), static_cast<int>(chunk.size()));
        if (queued < 0)
            return fail(Failure::Unreachable, QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        // Queued is not yet sent: flushing now keeps the memory in use near one chunk.
        if (queued == 1)
            return flushWithin(deadline, deadlineMs);
        if (!flushWithin(deadline, deadlineMs)) // no room: what is queued goes first
            return false;
    }
}

bool PgConnection::endCopy(int deadlineMs)
{
    const QDeadlineTimer deadline(deadlineMs);
    for (;;) {
        // A null message ends the COPY normally; a text here would make the server fail it. A 0
        // means the end was not queued, so it is tried again after a flush.
        const int queued = PQputCopyEnd(m_conn, nullptr);
        if (queued < 0)
            return fail(Failure::Unreachable, QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        if (!flushWithin(deadline, deadlineMs))
            return false;
        if (queued == 1)
            break;
    }
    // Back to blocking sends, as run() expects of the connection.
    PQsetnonblocking(m_conn, 0);
    QString error;
    // The server's verdict on the rows arrives only now: a malformed line in an earlier chunk
    // shows up here. The first error is kept, and the remaining results are still read to the end.
    while (PGresult *result = resultWithin(deadline)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK && error.isEmpty())
            error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        PQclear(result);
    }
    if (!m_conn)
        return fail(Failure::Deadline, leaving() ? tr("o programa está terminando") : notInTime(deadlineMs));
    return error.isEmpty() ? succeed() : fail(Failure::Statement, error);
}
