/*
 * Turns the text that names a catalogue into connection settings, or into a message for the
 * operator. parse() takes text without a PostgreSQL prefix as a file path; a URL is first checked
 * for passwords, then its own parts are gathered, overridden by its query and checked as a whole.
 * A source with an error has no params, so nothing half read is left to connect with. connection()
 * builds the kind of connection the source names.
 */
#include "catalogo/conexao/catalogsource.h"

#include "catalogo/conexao/passwordfile.h"
#include "catalogo/conexao/sqliteconnection.h"

#include <QCoreApplication>
#include <QUrl>
#include <QUrlQuery>

#include <array>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("CatalogSource", text);
}

// The query's fields a catalogue URL may give, as libpq names them.
constexpr std::array acceptedFields{"host", "port", "user", "sslmode", "sslrootcert", "sslcert", "sslkey", "sslcrl"};
constexpr std::array sslModes{"disable", "allow", "prefer", "require", "verify-ca", "verify-full"};

// Compares contents, with case: "require" is among the SSL modes, "Require" is not.
template <std::size_t N>
bool oneOf(const QString &text, const std::array<const char *, N> &names)
{
    return std::any_of(names.cbegin(), names.cend(), [&text](const char *name) { return text == QLatin1String(name); });
}

// A password, or where one is kept, in a field's name or value, in any
// spelling the URL may use.
bool namesAPassword(const QString &text)
{
    // The short stem covers "password", "passfile" and "sslpassword" alike; a value that merely
    // contains these letters is refused too.
    return text.contains(QLatin1String("pass"), Qt::CaseInsensitive);
}

bool hasControl(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The caller must pass a URL already stripped of whatever may hold the password, since this
// message repeats it.
QString passwordRefused(const QString &shown)
{
    return tr("O endereço do catálogo %1 contém uma senha, que qualquer usuário veria na lista de processos. "
              "Tire-a da URL e ponha-a no arquivo de senhas do PostgreSQL (%2, ou o indicado por "
              "PGPASSFILE), ou em PGPASSWORD.")
        .arg(shown, passwordFileName());
}

// The query's fields as libpq keywords, or why they cannot be.
QString readQuery(const QUrl &url, const QString &shown, PgParams &params)
{
    // Decoded before the checks, so that "pa%73s" is seen as "pass".
    const QList<std::pair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto &[name, value] : items) {
        // Comes before the unknown field check, whose message would repeat the field's name.
        if (namesAPassword(name) || namesAPassword(value))
            return passwordRefused(shown); // the URL shown has no query
        if (!oneOf(name, acceptedFields))
            return tr("O endereço do catálogo %1 tem o campo \"%2\", que o programa não aceita; aceita só host, port, "
                      "user, sslmode, sslrootcert, sslcert, sslkey e sslcrl.")
                .arg(shown, name.left(40));
        const QByteArray keyword = name.toLatin1();
        // Only fields of this query are in the list, so a field may still repeat one from the
        // URL's main part; parse() lets the query win there.
        if (std::any_of(params.cbegin(), params.cend(), [&keyword](const auto &p) { return p.first == keyword; }))
            return tr("O endereço do catálogo %1 dá o campo %2 mais de uma vez.").arg(shown, name);
        if (value.isEmpty() || hasControl(value))
            return tr("O endereço do catálogo %1 dá ao campo %2 um valor vazio ou com caracteres de controle.")
                .arg(shown, name);
        params.emplace_back(keyword, value.toUtf8());
    }
    return {};
}

// Checks what libpq would only say after a connection attempt.
QString checkValues(const PgParams &params, const QString &shown)
{
    for (const auto &[name, value] : params) {
        bool number = false;
        const int port = value.toInt(&number);
        // The whole value must be a number: "5432x", "0" and "65536" are all refused.
        if (name == "port" && (!number || port < 1 || port > 65535))
            return tr("O endereço do catálogo %1 dá a porta \"%2\", que não é um número de 1 a 65535.")
                .arg(shown, QString::fromUtf8(value));
        if (name == "sslmode" && !oneOf(QString::fromUtf8(value), sslModes))
            return tr("O endereço do catálogo %1 dá sslmode=%2; use disable, allow, prefer, require, verify-ca ou "
                      "verify-full.")
                .arg(shown, QString::fromUtf8(value));
    }
    return {};
}

// An absent field gives an empty value; readQuery() refuses empty values, so the two cannot be
// confused for a query field.
QByteArray valueOf(const PgParams &params, const char *name)
{
    for (const auto &[key, value] : params) {
        if (key == name)
            return value;
    }
    return {};
}

} // namespace

CatalogSource CatalogSource::parse(const QString &text)
{
    CatalogSource source;
    // The prefix is matched with case, and other text is kept as a path without a check here:
    // error stays empty whether or not the file exists.
    if (!text.startsWith(QLatin1String("postgresql:")) && !text.startsWith(QLatin1String("postgres:"))) {
        source.path = text;
        source.shown = text;
        return source;
    }
    source.kind = Kind::PostgreSQL;
    // A backslash is no URL character, and stands only in a Windows path
    // (sslrootcert=C:\Lumicador\ca.crt): it is taken as itself.
    const QUrl url(QString(text).replace(u'\\', QStringLiteral("%5C")), QUrl::StrictMode);
    // Until the checks are over, messages show the URL without user and query. An invalid URL is
    // not repeated at all, as its parts cannot be told apart to remove a password.
    source.shown = url.isValid() ? url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)
                                 : QStringLiteral("postgresql://…");
    if (!url.isValid()) {
        source.error = tr("O endereço do catálogo não é uma URL válida: escreva-o como "
                          "postgresql://usuário@servidor:porta/banco?sslmode=verify-full, com um espaço ou um # "
                          "num valor escrito %20 ou %23.");
        return source;
    }
    if (!PgConnection::available()) {
        source.error = tr("Esta versão do programa lê só catálogos SQLite (um arquivo .db); o catálogo %1 está "
                          "num servidor PostgreSQL.")
                           .arg(source.shown);
        return source;
    }
    // The path is left out as well, because it may be the part that names the password.
    const QString withoutPath = url.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery);
    if (!url.password().isEmpty() || namesAPassword(url.userName(QUrl::FullyDecoded))
        || namesAPassword(url.host(QUrl::FullyDecoded)) || namesAPassword(url.path(QUrl::FullyDecoded))) {
        source.error = passwordRefused(withoutPath);
        source.shown = withoutPath;
        return source;
    }
    // Drops the leading slash: "/loja" becomes "loja". A URL without a path gives an empty name,
    // refused below.
    source.database = url.path(QUrl::FullyDecoded).mid(1);
    if (!url.host().isEmpty())
        source.params.emplace_back("host", url.host(QUrl::FullyDecoded).toUtf8());
    // port() is -1 when the URL gives none.
    if (url.port() > 0)
        source.params.emplace_back("port", QByteArray::number(url.port()));
    if (!url.userName().isEmpty())
        source.params.emplace_back("user", url.userName(QUrl::FullyDecoded).toUtf8());
    // A field in the query replaces the same one before it.
    PgParams query;
    // Read into a list of its own, so that a field given twice in the query is told apart from one
    // that overrides the main part.
    source.error = readQuery(url, source.shown, query);
    for (const auto &field : query) {
        std::erase_if(source.params, [&field](const auto &p) { return p.first == field.first; });
        source.params.push_back(field);
    }
    // Runs after the merge, so it judges the values that will be used, wherever they came from.
    if (source.error.isEmpty())
        source.error = checkValues(source.params, source.shown);
    if (source.error.isEmpty() && (source.database.isEmpty() || hasControl(source.database)))
        source.error =
            tr("O endereço do catálogo %1 não diz o banco de dados (postgresql://servidor/banco).").arg(source.shown);
    if (!source.error.isEmpty()) {
        source.params.clear();
        return source;
    }
    // The path is the only source of dbname, since readQuery() does not accept it as a field.
    source.params.emplace_back("dbname", source.database.toUtf8());
    // Read back from the merged list, because the query may have replaced the URL's host.
    source.host = QString::fromUtf8(valueOf(source.params, "host"));
    // The user and query return to the shown text only now, after the checks above.
    source.shown = url.toString(QUrl::RemovePassword);
    return source;
}

// Does not look at error: a PostgreSQL source with an error would get a connection with empty
// params, so check it first. The caller owns the result.
std::unique_ptr<CatalogConnection> CatalogSource::connection(const std::atomic<bool> *leaving) const
{
    if (kind == Kind::SQLite)
        return std::make_unique<SqliteConnection>(path, leaving);
    return std::make_unique<PgConnection>(params, leaving);
}
