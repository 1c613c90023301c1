#include "productcatalog.h"

#include "formato.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>

#include <sys/stat.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ProductCatalog", text);
}

const QStringList requiredColumns{QStringLiteral("codigo"), QStringLiteral("descricao"),
                                  QStringLiteral("preco_centavos")};

QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}

} // namespace

ProductCatalog::ProductCatalog(const QString &source)
    : m_source(CatalogSource::parse(source)),
      m_connection(QStringLiteral("catalogo-%1").arg(reinterpret_cast<quintptr>(this)))
{
}

ProductCatalog::~ProductCatalog()
{
    close();
}

std::optional<ProductCatalog::Identity> ProductCatalog::identityOf(const QString &path)
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Identity{info.st_dev, info.st_ino,
                    static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

QString ProductCatalog::open()
{
    close();
    if (!m_source.error.isEmpty())
        return m_source.error;
    QString problem = m_source.kind == CatalogSource::Kind::SQLite ? openFile() : openServer();
    if (problem.isEmpty())
        problem = checkTable();
    if (!problem.isEmpty()) {
        close();
        return problem;
    }
    m_query = QSqlQuery(QSqlDatabase::database(m_connection, false));
    m_query.prepare(QStringLiteral("SELECT descricao, preco_centavos FROM produtos WHERE codigo IN (%1) LIMIT 1")
                        .arg(placeholders(MaxCodeDigits)));
    m_open = true;
    return {};
}

QString ProductCatalog::openFile()
{
    const QFileInfo file(m_source.path);
    const std::optional<Identity> identity = identityOf(m_source.path);
    if (!identity || !file.isFile())
        return tr("O catálogo %1 não existe.").arg(m_source.shown);
    if (!file.isReadable())
        return tr("O catálogo %1 não pode ser lido: sem permissão de leitura.").arg(m_source.shown);
    QSqlDatabase db = m_source.addDatabase(m_connection);
    if (!db.open())
        return tr("O catálogo %1 não pode ser aberto: %2").arg(m_source.shown, db.lastError().text());
    // Each lookup reads a few pages of the code's index: a small page cache
    // does, and the system's file cache keeps the rest.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = -256"));
    m_openedIdentity = *identity;
    return {};
}

QString ProductCatalog::openServer()
{
    m_lastServerAttempt.start();
    QSqlDatabase db = m_source.addDatabase(m_connection);
    if (!db.open()) {
        return tr("O catálogo %1 (servidor %2, banco %3) não pode ser aberto: %4")
            .arg(m_source.shown, m_source.host.isEmpty() ? QStringLiteral("local") : m_source.host,
                 m_source.database, db.lastError().text().trimmed());
    }
    return {};
}

QString ProductCatalog::checkTable()
{
    QSqlQuery columns(QSqlDatabase::database(m_connection, false));
    const QString query = m_source.kind == CatalogSource::Kind::SQLite
        ? QStringLiteral("SELECT name FROM pragma_table_info('produtos')")
        : QStringLiteral("SELECT column_name FROM information_schema.columns "
                         "WHERE table_name = 'produtos' AND table_schema = current_schema()");
    if (!columns.exec(query)) {
        return m_source.kind == CatalogSource::Kind::SQLite
            ? tr("O catálogo %1 não é um banco de dados SQLite legível: %2").arg(m_source.shown, columns.lastError().text())
            : tr("O catálogo %1 não pôde ser lido: %2").arg(m_source.shown, columns.lastError().text());
    }
    QStringList missing = requiredColumns;
    bool anyColumn = false;
    while (columns.next()) {
        anyColumn = true;
        missing.removeAll(columns.value(0).toString());
    }
    if (!anyColumn)
        return tr("O catálogo %1 não tem a tabela produtos.").arg(m_source.shown);
    if (!missing.isEmpty())
        return tr("A tabela produtos do catálogo %1 não tem a coluna %2.").arg(m_source.shown, missing.join(QStringLiteral(", ")));
    return {};
}

void ProductCatalog::close()
{
    m_query = QSqlQuery();
    m_open = false;
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

Lookup ProductCatalog::find(const QString &typedCode)
{
    const QString code = normalizedCode(typedCode);
    if (code.isEmpty())
        return {Lookup::Result::NotFound, {}, 0, {}};
    if (QString problem = ready(); !problem.isEmpty())
        return {Lookup::Result::Unavailable, {}, 0, problem};

    const QStringList spellings = codeSpellings(code);
    for (int i = 0; i < MaxCodeDigits; ++i)
        m_query.bindValue(i, spellings.value(i, spellings.first()));
    if (!m_query.exec()) {
        const QString error = m_query.lastError().text();
        close(); // the next lookup opens it again
        return {Lookup::Result::Unavailable, {}, 0, error};
    }
    Lookup answer{Lookup::Result::NotFound, {}, 0, {}};
    if (m_query.next())
        answer = {Lookup::Result::Found, m_query.value(0).toString(), m_query.value(1).toLongLong(), {}};
    m_query.finish();
    return answer;
}

// Opens the catalogue again when needed: a file that was replaced or was not
// open; a server not tried within the last second.
QString ProductCatalog::ready()
{
    if (m_source.kind == CatalogSource::Kind::PostgreSQL) {
        if (m_open)
            return {};
        if (m_lastServerAttempt.isValid() && m_lastServerAttempt.elapsed() < ReconnectIntervalMs)
            return tr("O catálogo %1 está indisponível; nova conexão em instantes.").arg(m_source.shown);
        return open();
    }
    const std::optional<Identity> now = identityOf(m_source.path);
    if (!now) {
        close();
        return tr("O catálogo %1 não existe mais.").arg(m_source.shown);
    }
    if (!m_open || *now != m_openedIdentity)
        return open();
    return {};
}
