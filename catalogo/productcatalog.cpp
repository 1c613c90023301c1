#include "productcatalog.h"

#include "formato.h"
#include "offer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>


namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ProductCatalog", text);
}

const QStringList requiredColumns{QStringLiteral("codigo"), QStringLiteral("descricao"),
                                  QStringLiteral("preco_centavos")};

constexpr int codesWrittenTwiceShown = 10;

const QStringList promotionColumns{QStringLiteral("preco_promocional_centavos"), QStringLiteral("promocao_inicio"),
                                   QStringLiteral("promocao_fim")};
const QStringList measureColumns{QStringLiteral("unidade"), QStringLiteral("conteudo_milesimos")};

QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}

// Whether SQLite keeps integers in a column declared so: its rules of type
// affinity make text and real columns turn them into text or floating point.
bool sqliteHoldsIntegers(const QString &declared)
{
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("INT")))
        return true;
    for (const char *turnsThemAside : {"CHAR", "CLOB", "TEXT", "REAL", "FLOA", "DOUB"}) {
        if (type.contains(QLatin1String(turnsThemAside)))
            return false;
    }
    return true;
}

bool postgresHoldsIntegers(const QString &declared)
{
    return declared == QLatin1String("smallint") || declared == QLatin1String("integer")
           || declared == QLatin1String("bigint");
}

// A price as the catalogue gave it: whole centavos, from zero to what the
// price line can show. Anything else (text, a fraction, a negative number, a
// number out of range) is no price.
std::optional<qint64> priceCentsOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        break;
    default:
        return std::nullopt;
    }
    bool fits = false;
    const qint64 cents = value.toLongLong(&fits);
    if (!fits || cents < 0 || cents > MaxPriceCents)
        return std::nullopt;
    return cents;
}

// SQLite reads a database in WAL mode only with a shared-memory file beside it
// (NAME-shm) that it can open or create: with none there, in a folder this
// user cannot write, the file cannot be read at all.
bool walWithoutSharedMemory(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    const bool wal = header.size() == 20 && header.startsWith("SQLite format 3") && header[18] == 2 && header[19] == 2;
    return wal && !QFileInfo::exists(path + QStringLiteral("-shm")) && !QFileInfo(QFileInfo(path).absolutePath()).isWritable();
}

} // namespace

ProductCatalog::ProductCatalog(const QString &source, const std::atomic<bool> *leaving,
                               std::optional<ScaleLabelLayout> labels)
    : m_source(CatalogSource::parse(source)),
      m_labels(std::move(labels)),
      m_deadline(leaving),
      m_connection(QStringLiteral("catalogo-%1").arg(reinterpret_cast<quintptr>(this)))
{
}

ProductCatalog::~ProductCatalog()
{
    close();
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
    // The code as the catalogue keeps it; else its every spelling with zeros
    // in front, the shortest first.
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const QString columns = selectedColumns();
    m_exact = QSqlQuery(db);
    m_exact.prepare(QStringLiteral("SELECT %1 FROM produtos WHERE codigo = ?").arg(columns));
    m_query = QSqlQuery(db);
    m_query.prepare(QStringLiteral("SELECT %1 FROM produtos WHERE codigo IN (%2) ORDER BY length(codigo) LIMIT 1")
                        .arg(columns, placeholders(MaxCodeDigits)));
    m_open = true;
    return {};
}

CatalogCheck ProductCatalog::check()
{
    if (QString problem = open(); !problem.isEmpty())
        return {problem, {}};
    if (!runLookup(QStringLiteral("0")))
        return {failure(*m_answer), {}};
    m_answer->finish();
    const CatalogCheck result{{}, codesWrittenTwice()};
    releaseFile();
    return result;
}

QString ProductCatalog::openFile()
{
    const QFileInfo file(m_source.path);
    const std::optional<FileIdentity> identity = FileIdentity::of(m_source.path);
    if (!identity || !file.isFile())
        return tr("O catálogo %1 não existe.").arg(m_source.shown);
    if (!file.isReadable())
        return tr("O catálogo %1 não pode ser lido: sem permissão de leitura.").arg(m_source.shown);
    QSqlDatabase db = m_source.addDatabase(m_connection);
    if (!db.open())
        return tr("O catálogo %1 não pode ser aberto: %2").arg(m_source.shown, db.lastError().text());
    m_deadline.watch(db);
    // Each lookup reads a few pages of the code's index: SQLite's usual 2 MB
    // page cache keeps the upper levels, and the system's file cache the rest.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = -2048"));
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
        ? QStringLiteral("SELECT name, type FROM pragma_table_info('produtos')")
        : QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                         "WHERE table_name = 'produtos' AND table_schema = current_schema()");
    m_deadline.start(StatementDeadlineMs);
    if (!columns.exec(query)) {
        if (m_source.kind == CatalogSource::Kind::SQLite && walWithoutSharedMemory(m_source.path)) {
            return tr("O catálogo %1 está no modo WAL do SQLite, que só pode ser lido com o arquivo %1-shm ao lado, "
                      "e este usuário não pode criá-lo na pasta %2. Tire o catálogo do modo WAL (sqlite3 %1 "
                      "\"PRAGMA journal_mode=DELETE\"), importe-o de novo com lumicador-catalogo, ou deixe este "
                      "usuário escrever na pasta.")
                .arg(m_source.shown, QFileInfo(m_source.path).absolutePath());
        }
        return m_source.kind == CatalogSource::Kind::SQLite
            ? tr("O catálogo %1 não é um banco de dados SQLite legível: %2").arg(m_source.shown, failure(columns))
            : tr("O catálogo %1 não pôde ser lido: %2").arg(m_source.shown, failure(columns));
    }
    QStringList missing = requiredColumns;
    bool anyColumn = false;
    QString priceType;
    m_columns.clear();
    while (columns.next()) {
        anyColumn = true;
        m_columns.insert(columns.value(0).toString());
        missing.removeAll(columns.value(0).toString());
        if (columns.value(0).toString() == QLatin1String("preco_centavos"))
            priceType = columns.value(1).toString();
    }
    if (!anyColumn)
        return tr("O catálogo %1 não tem a tabela produtos.").arg(m_source.shown);
    if (!missing.isEmpty())
        return tr("A tabela produtos do catálogo %1 não tem a coluna %2.").arg(m_source.shown, missing.join(QStringLiteral(", ")));
    return checkPriceColumn(priceType);
}

QString ProductCatalog::checkPriceColumn(const QString &declaredType) const
{
    const bool holdsIntegers = m_source.kind == CatalogSource::Kind::SQLite ? sqliteHoldsIntegers(declaredType)
                                                                            : postgresHoldsIntegers(declaredType);
    if (holdsIntegers)
        return {};
    return tr("A coluna preco_centavos do catálogo %1 é do tipo %2, que não guarda números inteiros; "
              "os preços vão em centavos, numa coluna INTEGER (BIGINT no PostgreSQL).")
        .arg(m_source.shown, declaredType);
}

// Codes kept both with and without zeros in front: one product for the
// terminals, two rows in the catalogue. Looked for where the index leads (the
// codes that start with a zero), within the statement deadline; a catalogue
// too slow for that gets no warning.
QString ProductCatalog::codesWrittenTwice()
{
    QSqlQuery pairs(QSqlDatabase::database(m_connection, false));
    m_deadline.start(StatementDeadlineMs);
    if (!pairs.exec(QStringLiteral("SELECT z.codigo, p.codigo FROM produtos z JOIN produtos p "
                                   "ON p.codigo = ltrim(z.codigo, '0') "
                                   "WHERE z.codigo >= '0' AND z.codigo < '1' LIMIT %1")
                        .arg(codesWrittenTwiceShown + 1)))
        return {};
    QStringList found;
    while (pairs.next())
        found << tr("%1 e %2").arg(pairs.value(0).toString(), pairs.value(1).toString());
    if (found.isEmpty())
        return {};
    if (found.size() > codesWrittenTwiceShown) {
        found.removeLast();
        found << tr("e outros");
    }
    return tr("No catálogo %1, há códigos escritos com e sem zeros à esquerda: %2. "
              "Vale o produto do código sem zeros; corrija ou apague os outros.")
        .arg(m_source.shown, found.join(QStringLiteral("; ")));
}

// Why a statement failed: its deadline, or what the database said.
QString ProductCatalog::failure(const QSqlQuery &query) const
{
    if (m_deadline.expired())
        return tr("o catálogo %1 não respondeu em %2 s")
            .arg(m_source.shown, QLocale(QLocale::Portuguese, QLocale::Brazil).toString(StatementDeadlineMs / 1000.0, 'f', 1));
    return query.lastError().text();
}

void ProductCatalog::close()
{
    m_exact = QSqlQuery();
    m_query = QSqlQuery();
    m_answer = &m_exact;
    m_open = false;
    m_deadline.release();
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

// The row of a code, in m_answer, positioned on it when there is one. Most
// catalogues keep codes without zeros in front: one probe of the index finds
// them, and only a code not kept so is looked for in its other spellings.
bool ProductCatalog::runLookup(const QString &code)
{
    m_deadline.start(StatementDeadlineMs);
    m_answer = &m_exact;
    m_exact.bindValue(0, code);
    if (!m_exact.exec())
        return false;
    if (m_exact.next() || code.size() >= MaxCodeDigits)
        return true;
    m_exact.finish();
    m_answer = &m_query;
    const QStringList spellings = codeSpellings(code);
    for (int i = 0; i < MaxCodeDigits; ++i)
        m_query.bindValue(i, spellings.value(i, spellings.first()));
    if (!m_query.exec())
        return false;
    m_query.next();
    return true;
}

Lookup ProductCatalog::find(const QString &typedCode)
{
    const QString code = normalizedCode(typedCode);
    if (code.isEmpty())
        return {Lookup::Result::NotFound, {}, 0, {}};
    const Lookup asTyped = findCode(code);
    ScaleLabelLayout::Label label;
    if (asTyped.result != Lookup::Result::NotFound || !m_labels)
        return asTyped;
    switch (m_labels->read(code, label)) {
    case ScaleLabelLayout::Match::NotALabel:
        return asTyped;
    case ScaleLabelLayout::Match::WrongCheckDigit:
        return {Lookup::Result::InvalidCode, {}, 0, {}};
    case ScaleLabelLayout::Match::Read:
        break;
    }
    return findLabel(label);
}

Lookup ProductCatalog::findLabel(const ScaleLabelLayout::Label &label)
{
    Lookup item = findCode(label.itemCode);
    if (item.result != Lookup::Result::Found)
        return item;
    if (!label.weighed) // the till charges the label's price, whatever the catalogue says
        return {Lookup::Result::Found, item.description, label.priceCents, {}};
    item.unitPriceCents = item.priceCents;
    item.unit = QStringLiteral("kg");
    item.grams = label.grams;
    item.priceCents = priceForWeight(item.priceCents, label.grams);
    if (item.priceCents > MaxPriceCents)
        return {Lookup::Result::Unavailable, {}, 0, tr("o preço de %1 do código %2 passa do maior que o terminal mostra")
                                                          .arg(formattedWeight(label.grams), label.itemCode)};
    return item;
}

// One code as the catalogue keeps it.
Lookup ProductCatalog::findCode(const QString &code)
{
    if (QString problem = ready(); !problem.isEmpty())
        return {Lookup::Result::Unavailable, {}, 0, problem};

    if (!runLookup(code)) {
        const QString error = failure(*m_answer);
        close(); // the next lookup opens it again
        return {Lookup::Result::Unavailable, {}, 0, error};
    }
    const QSqlQuery &row = *m_answer;
    Lookup answer{Lookup::Result::NotFound, {}, 0, {}};
    if (row.isValid()) {
        if (const std::optional<qint64> cents = priceCentsOf(row.value(1))) {
            answer = {Lookup::Result::Found, row.value(0).toString(), *cents, {}};
            addOffer(answer);
        } else
            answer = {Lookup::Result::Unavailable, {}, 0,
                      tr("o preço do código %1 no catálogo %2 não é um número inteiro de centavos de 0 a %3: %4")
                          .arg(code, m_source.shown, QString::number(MaxPriceCents), row.value(1).toString())};
    }
    m_answer->finish();
    releaseFile();
    return answer;
}

CatalogSummary ProductCatalog::summary()
{
    CatalogSummary summary;
    if (!ready().isEmpty())
        return summary;
    if (m_source.kind == CatalogSource::Kind::SQLite)
        summary.updated = QFileInfo(m_source.path).lastModified();
    summary.products = productCount();
    releaseFile();
    return summary;
}

// The description (its short form where there is one), the price, and the
// optional columns of promotions and measures the table has.
QString ProductCatalog::selectedColumns() const
{
    QStringList selected{m_columns.contains(QStringLiteral("descricao_reduzida"))
                             ? QStringLiteral("COALESCE(NULLIF(descricao_reduzida, ''), descricao)")
                             : QStringLiteral("descricao"),
                         QStringLiteral("preco_centavos")};
    for (const QStringList &group : {promotionColumns, measureColumns}) {
        if (std::all_of(group.cbegin(), group.cend(), [this](const QString &c) { return m_columns.contains(c); }))
            selected << group;
    }
    return selected.join(QStringLiteral(", "));
}

// A promotion on today, at a price below the usual one (where a store's
// prices disagree, the customer pays the lowest); the price per unit of
// measure. What does not make sense in them is passed over.
void ProductCatalog::addOffer(Lookup &answer) const
{
    const QSqlRecord row = m_answer->record();
    const int promotion = row.indexOf(promotionColumns.first());
    if (promotion >= 0) {
        const std::optional<qint64> cents = priceCentsOf(m_answer->value(promotion));
        const Promotion offer{cents.value_or(-1), m_answer->value(promotion + 1).toDate(),
                              m_answer->value(promotion + 2).toDate()};
        if (cents && offer.priceCents < answer.priceCents && offer.on(QDate::currentDate())) {
            answer.normalPriceCents = answer.priceCents;
            answer.priceCents = offer.priceCents;
            answer.offerUntil = offer.lastDay;
        }
    }
    const int measure = row.indexOf(measureColumns.first());
    if (measure >= 0) {
        const Measure sold{m_answer->value(measure).toString(), m_answer->value(measure + 1).toLongLong()};
        if (isUnitOfSale(sold.unit)) {
            answer.unitPriceCents = sold.unitPriceCents(answer.priceCents);
            answer.unit = sold.unit;
        }
    }
}

qint64 ProductCatalog::productCount()
{
    QSqlQuery count(QSqlDatabase::database(m_connection, false));
    m_deadline.start(StatementDeadlineMs);
    if (count.exec(QStringLiteral("SELECT count(*) FROM produtos")) && count.next())
        return count.value(0).toLongLong();
    return -1;
}

// Where an open file cannot be replaced, the catalogue is opened for each
// lookup only, so that an import can put a new file in its place.
void ProductCatalog::releaseFile()
{
    if (m_source.kind == CatalogSource::Kind::SQLite && !FileIdentity::replaceableWhileOpen())
        close();
}

// Opens the catalogue again when needed: a file that was replaced (looked at
// once a second at most: a lookup costs less than asking the system) or was
// not open; a server not tried within the last second.
QString ProductCatalog::ready()
{
    if (m_source.kind == CatalogSource::Kind::PostgreSQL) {
        if (m_open)
            return {};
        if (m_lastServerAttempt.isValid() && m_lastServerAttempt.elapsed() < ReconnectIntervalMs)
            return tr("O catálogo %1 está indisponível; nova conexão em instantes.").arg(m_source.shown);
        return open();
    }
    if (m_open && m_identityChecked.isValid() && m_identityChecked.elapsed() < IdentityCheckIntervalMs)
        return {};
    m_identityChecked.start();
    const std::optional<FileIdentity> now = FileIdentity::of(m_source.path);
    if (!now) {
        close();
        return tr("O catálogo %1 não existe mais.").arg(m_source.shown);
    }
    if (!m_open || *now != m_openedIdentity)
        return open();
    return {};
}
