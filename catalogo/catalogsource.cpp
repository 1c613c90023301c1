/*
 * Turns the text that names a catalogue into a SQLite path or the parts of a PostgreSQL URL, and
 * then into a configured Qt database connection that the caller opens. Parsing reports trouble
 * through the error field, in Portuguese for the user, and addDatabase doesn't look at that field.
 */
#include "catalogsource.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QUrl>
#include <QUrlQuery>

namespace {

// A free function has no class context of its own, so translations are looked up under the name
// given here.
QString tr(const char *text)
{
    return QCoreApplication::translate("CatalogSource", text);
}

constexpr int connectTimeoutSeconds = 3;
constexpr int statementTimeoutMs = 2500;
constexpr int busyTimeoutMs = 2000;

} // namespace

CatalogSource CatalogSource::parse(const QString &text)
{
    CatalogSource source;
    // Text without either prefix is taken as a file path as it stands, even when empty; whether
    // the file exists isn't checked here.
    if (!text.startsWith(QLatin1String("postgresql:")) && !text.startsWith(QLatin1String("postgres:"))) {
        source.path = text;
        source.shown = text;
        return source;
    }
    source.kind = Kind::PostgreSQL;
    const QUrl url(text, QUrl::StrictMode);
    // An invalid URL can't be relied on to separate out its password, so a fixed text is shown in
    // its place.
    source.shown = url.isValid() ? url.toString(QUrl::RemovePassword) : QStringLiteral("postgresql://…");
    if (!url.isValid()) {
        source.error = tr("O endereço do catálogo não é uma URL válida (%1).").arg(url.errorString());
        return source;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        source.error = tr("Esta versão do programa lê só catálogos SQLite (um arquivo .db); o catálogo %1 está "
                          "num servidor PostgreSQL.")
                           .arg(source.shown);
        return source;
    }
    // The message uses the shown form, from which the password has been removed.
    if (!url.password().isEmpty()) {
        source.error = tr("O endereço do catálogo %1 contém uma senha, que qualquer usuário veria na lista de "
                          "processos. Tire-a da URL e ponha-a no arquivo de senhas do PostgreSQL (~/.pgpass, ou o "
                          "indicado por PGPASSFILE), ou em PGPASSWORD.")
                           .arg(source.shown);
        return source;
    }
    const QUrlQuery query(url);
    // A host in the query wins over the one before the path, which is how a socket folder is
    // given: host=%2Frun%2Fpostgresql decodes to /run/postgresql.
    source.host = query.hasQueryItem(QStringLiteral("host")) ? query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded)
                                                             : url.host();
    // No port gives -1 and an unreadable one in the query gives 0; addDatabase passes on neither.
    source.port = query.hasQueryItem(QStringLiteral("port")) ? query.queryItemValue(QStringLiteral("port")).toInt()
                                                             : url.port(-1);
    // Drops the leading slash: "/loja" becomes "loja". An empty path stays empty and is reported
    // below.
    source.database = url.path().mid(1);
    source.user = query.hasQueryItem(QStringLiteral("user")) ? query.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded)
                                                             : url.userName();
    source.sslMode = query.queryItemValue(QStringLiteral("sslmode"));
    if (source.database.isEmpty())
        source.error = tr("O endereço do catálogo %1 não diz o banco de dados (postgresql://servidor/banco).").arg(source.shown);
    return source;
}

// Qt keeps connections by name, and adding one under a name already in use replaces the earlier
// one.
QSqlDatabase CatalogSource::addDatabase(const QString &connectionName, Access access) const
{
    const bool reading = access == Access::ReadOnly;
    if (kind == Kind::SQLite) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(path);
        // Read-only access refuses to write or create the file and waits up to two seconds on a
        // lock; for writing, the driver's defaults stay.
        if (reading)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(host);
    if (port > 0)
        db.setPort(port);
    db.setDatabaseName(database);
    db.setUserName(user);
    QString options = QStringLiteral("connect_timeout=%1").arg(connectTimeoutSeconds);
    // The quotes keep both -c settings together as one libpq option. The server then cancels
    // statements that run past 2500 ms and starts transactions read-only by default.
    if (reading)
        options += QStringLiteral(";options='-c statement_timeout=%1 -c default_transaction_read_only=on'")
                       .arg(statementTimeoutMs);
    if (!sslMode.isEmpty())
        options += QStringLiteral(";sslmode=") + sslMode;
    db.setConnectOptions(options);
    return db;
}
