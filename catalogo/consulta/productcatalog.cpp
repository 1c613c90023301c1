#include "catalogo/consulta/productcatalog.h"

#include "base/keptfolder.h"

#include "catalogo/conexao/pgconnection.h"
#include "catalogo/consulta/formato.h"
#include "catalogo/consulta/gtin.h"
#include "catalogo/consulta/offer.h"
#include "catalogo/consulta/storeprices.h"

#include <QScopeGuard>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QStringList>

namespace {

// A price as the catalogue gave it: whole centavos, from one to what the
// price line can show. Anything else (none, text, a fraction, zero, a negative
// number, a number out of range) is no price.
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
    if (!fits || cents <= 0 || cents > MaxPriceCents)
        return std::nullopt;
    return cents;
}

// Why the file a catalogue's path leads to is not to be read: a file another
// user put there (their prices), one others may change, anything but a plain
// file, or a journal beside it that SQLite would take in. Empty when none.
QString trustProblem(const QString &file)
{
    const KeptFolder folder = KeptFolder::of(file);
    const QString name = QFileInfo(file).fileName();
    if (const KeptFolder::Entry entry = folder.entry(name); entry.state == KeptFolder::State::Refused)
        return entry.reason + ProductCatalog::tr("; importe-o de novo como o usuário do Lumicador ou como root");
    return folder.sqliteCompanionProblem(name);
}

} // namespace

ProductCatalog::ProductCatalog(const QString &source, const std::atomic<bool> *leaving,
                               std::optional<ScaleLabelLayout> labels, const QString &store)
    : m_source(CatalogSource::parse(source)),
      m_labels(std::move(labels)),
      m_store(store),
      m_leaving(leaving)
{ }

ProductCatalog::~ProductCatalog()
{
    close();
}

QString ProductCatalog::open()
{
    close();
    m_unreachable = false;
    if (!m_source.error.isEmpty())
        return m_source.error;
    if (!m_db || !m_db->connecting()) // a login under way is carried on with
        m_db = m_source.connection(m_leaving);
    QString problem = m_source.kind == CatalogSource::Kind::SQLite ? openFile() : openServer();
    if (problem.isEmpty())
        problem = checkTable();
    if (!problem.isEmpty()) {
        close();
        return problem;
    }
    selectColumns();
    readCodesAndRoute();
    m_open = true;
    return {};
}

// In one statement (a login storm through a pooler counts every round trip):
// whether some code is kept with a zero in front, and on a server whether the
// connection is the server's own, not a pooler's (which names a server
// process of its own at the start); only the server's own keeps prepared
// statements from one transaction to the next. What cannot be told counts as
// zeros in front (the lookups then look for every spelling), through a
// pooler.
void ProductCatalog::readCodesAndRoute()
{
    const bool server = m_source.kind == CatalogSource::Kind::PostgreSQL;
    const QString zeros = QStringLiteral("EXISTS (SELECT 1 FROM produtos WHERE codigo >= '0' AND codigo < '1')");
    CatalogRows rows;
    const bool read =
        run(QStringLiteral("SELECT %1%2").arg(zeros, server ? QStringLiteral(", pg_backend_pid()") : QString()), {},
            rows, StatementDeadlineMs)
        && !rows.isEmpty();
    m_zeroPadded = !read || rows.first().value(0).toBool();
    if (read && server && rows.first().value(1).toInt() == m_db->backendPid())
        m_db->keepPrepared({m_exact, m_spellings}, StatementDeadlineMs);
}

CatalogCheck ProductCatalog::check()
{
    m_deadline = QDeadlineTimer(CheckDeadlineMs);
    const auto endCheck = qScopeGuard([this] { m_deadline = QDeadlineTimer(QDeadlineTimer::Forever); });
    if (QString problem = open(); !problem.isEmpty())
        return {problem, {}, m_unreachable};
    QVariantList row;
    if (!runLookup(QStringLiteral("0"), row))
        return {failure(), {}, serverTooSlow()};
    const CatalogCheck result{{}, codesWrittenTwice()};
    releaseFile();
    return result;
}

QString ProductCatalog::openFile()
{
    const QFileInfo file(m_source.path);
    const std::optional<FileIdentity> identity = FileIdentity::of(m_source.path);
    if (!identity)
        return tr("O catálogo %1 não existe.").arg(m_source.shown);
    if (!file.isFile())
        return tr("O catálogo %1 não é um arquivo (é uma pasta, um FIFO ou um dispositivo): dê o caminho do "
                  "arquivo do catálogo.")
            .arg(m_source.shown);
    if (QString problem = trustProblem(file.canonicalFilePath()); !problem.isEmpty())
        return tr("O catálogo %1 não pode ser usado: %2.").arg(m_source.shown, problem);
    if (!file.isReadable())
        return tr("O catálogo %1 não pode ser lido: sem permissão de leitura.").arg(m_source.shown);
    if (!m_db->open(ConnectDeadlineMs)) {
        if (!FileIdentity::of(m_source.path)) // taken away meanwhile
            return tr("O catálogo %1 não existe.").arg(m_source.shown);
        return tr("O catálogo %1 não pode ser aberto: %2").arg(m_source.shown, m_db->error());
    }
    m_openedIdentity = *identity;
    return {};
}

QString ProductCatalog::openServer()
{
    const int deadline = m_deadline.isForever() ? ConnectDeadlineMs : static_cast<int>(m_deadline.remainingTime());
    if (!m_db->open(std::min(deadline, ConnectDeadlineMs))) {
        pauseAfterFailure();
        m_unreachable = m_db->failure() == CatalogConnection::Failure::Unreachable;
        return tr("O catálogo %1 (servidor %2, banco %3) não pode ser aberto: %4")
            .arg(m_source.shown, m_source.host.isEmpty() ? QStringLiteral("local") : m_source.host, m_source.database,
                 m_db->error());
    }
    m_failedAttempts = 0;
    m_pauseMs = 0;
    return {};
}

// The pause before the next attempt doubles with each failure in a row, up to
// MaxReconnectPauseMs, and is drawn between half of that and all of it, so
// that the stores a server's outage left waiting do not come back all at
// once; it counts from this failure, so what was queued behind a long attempt
// (a silent name server) fails at once.
void ProductCatalog::pauseAfterFailure()
{
    m_lastServerAttempt.start();
    // A login still under way has not failed: the next call after a moment
    // carries on with it (what was queued behind this one still fails at once).
    if (m_db->connecting()) {
        m_pauseMs = KeptLoginPauseMs;
        return;
    }
    m_failedAttempts = std::min(m_failedAttempts + 1, 16);
    const int longest = std::min(ReconnectIntervalMs << (m_failedAttempts - 1), MaxReconnectPauseMs);
    m_pauseMs = longest / 2 + static_cast<int>(QRandomGenerator::global()->bounded(longest / 2 + 1));
}

// Why a statement failed: its deadline, a table missing or closed to this
// user, or what the database said.
QString ProductCatalog::failure() const
{
    if (m_db && m_db->failure() == CatalogConnection::Failure::Deadline)
        return tr("o catálogo %1 não respondeu em %2 s")
            .arg(m_source.shown,
                 QLocale(QLocale::Portuguese, QLocale::Brazil).toString(StatementDeadlineMs / 1000.0, 'f', 1));
    if (m_db && m_db->sqlState() == "42P01")
        return tr(
            "a tabela produtos não existe nesse banco: importe o catálogo primeiro (lumicador-catalogo importar)");
    if (m_db && m_db->sqlState() == "42501")
        return tr("este usuário não tem direito de ler a tabela produtos: dê-lhe SELECT (a receita da rede, "
                  "lumicador-rede.sql, faz isso)");
    return m_db ? m_db->error() : QString();
}

// The server's own words, when failure() says them otherwise: for the log.
QString ProductCatalog::failureDetail() const
{
    if (!m_db)
        return {};
    return m_db->sqlState() == "42P01" || m_db->sqlState() == "42501" ? m_db->error() : m_db->detail();
}

// A server that did not answer a statement in time: it may answer later.
bool ProductCatalog::serverTooSlow() const
{
    return m_source.kind == CatalogSource::Kind::PostgreSQL && m_db->failure() == CatalogConnection::Failure::Deadline;
}

// One statement, within its deadline and, while checking or looking up within
// a time, within that.
bool ProductCatalog::run(const QString &sql, const QStringList &parameters, CatalogRows &rows, int deadlineMs)
{
    if (!m_deadline.isForever())
        deadlineMs = static_cast<int>(std::min<qint64>(deadlineMs, m_deadline.remainingTime()));
    return m_db->run(sql, parameters, rows, deadlineMs);
}

PgConnection *ProductCatalog::serverConnection()
{
    const bool open = m_open && m_source.kind == CatalogSource::Kind::PostgreSQL && m_db->isOpen();
    return open ? static_cast<PgConnection *>(m_db.get()) : nullptr;
}

// A login still under way is kept, for the next open to carry on with.
void ProductCatalog::close()
{
    m_open = false;
    if (m_db && !m_db->connecting())
        m_db->close();
}

// The row of a code, empty when there is none. Most catalogues keep codes
// without zeros in front: one probe of the index finds them, and only a code
// not kept so is looked for in its other spellings.
bool ProductCatalog::runLookup(const QString &code, QVariantList &row)
{
    CatalogRows rows;
    row.clear();
    m_lastRead.start();
    if (!run(m_exact, withStore({code}), rows, StatementDeadlineMs))
        return false;
    // Only a catalogue that keeps codes with zeros in front (the importer
    // never writes one) may have it under another spelling.
    if (rows.isEmpty() && m_zeroPadded && code.size() < MaxCodeDigits && !runSpellings(code, rows))
        return false;
    if (!rows.isEmpty())
        row = rows.first();
    return true;
}

// A code in its spellings with zeros in front, the shortest first: for 13
// digits, the one other.
bool ProductCatalog::runSpellings(const QString &code, CatalogRows &rows)
{
    if (code.size() == MaxCodeDigits - 1)
        return run(m_exact, withStore({u'0' + code}), rows, StatementDeadlineMs);
    const QStringList spellings = codeSpellings(code);
    QStringList parameters;
    for (int i = 0; i < MaxCodeDigits; ++i)
        parameters << spellings.value(i, spellings.first());
    return run(m_spellings, withStore(parameters), rows, StatementDeadlineMs);
}

// A lookup's parameters, after the store's code where its prices are joined.
QStringList ProductCatalog::withStore(QStringList parameters) const
{
    if (m_storeJoined)
        parameters.prepend(m_store);
    return parameters;
}

Lookup ProductCatalog::find(const QString &typedCode, int withinMs)
{
    m_deadline = QDeadlineTimer(withinMs);
    const auto endLookup = qScopeGuard([this] { m_deadline = QDeadlineTimer(QDeadlineTimer::Forever); });
    return find(typedCode);
}

Lookup ProductCatalog::find(const QString &typedCode)
{
    const QString code = normalizedCode(typedCode);
    if (code.isEmpty())
        return {Lookup::Result::NotFound, {}, 0, {}};
    const Lookup asTyped = findCode(code);
    if (asTyped.result != Lookup::Result::NotFound)
        return asTyped;
    ScaleLabelLayout::Label label;
    switch (m_labels ? m_labels->read(code, label) : ScaleLabelLayout::Match::NotALabel) {
    case ScaleLabelLayout::Match::NotALabel:
        return notInCatalog(typedCode, asTyped);
    case ScaleLabelLayout::Match::WrongCheckDigit:
        return {Lookup::Result::InvalidCode, {}, 0, {}};
    case ScaleLabelLayout::Match::Read:
        break;
    }
    return findLabel(label);
}

// A code the catalogue does not have as typed, read as scanners read codes:
// a UPC-E is found under its UPC-A form; a GS1 code whose check digit is
// wrong was misread or mistyped (a code the catalogue has is shown whatever
// its digit: stores have codes of their own).
Lookup ProductCatalog::notInCatalog(const QString &typed, const Lookup &notFound)
{
    if (const QString upcA = Gtin::upcAOf(typed); !upcA.isEmpty()) {
        const Lookup expanded = findCode(normalizedCode(upcA));
        return expanded.result == Lookup::Result::NotFound ? notFound : expanded;
    }
    if (Gtin::hasGs1Length(typed) && !Gtin::checkDigitHolds(typed))
        return {Lookup::Result::InvalidCode, {}, 0, {}};
    return notFound;
}

Lookup ProductCatalog::findLabel(const ScaleLabelLayout::Label &label)
{
    Lookup item = findCode(label.itemCode);
    if (item.result != Lookup::Result::Found)
        return item;
    if (!label.weighed) { // the till charges the label's price, whatever the catalogue says
        Lookup priced{Lookup::Result::Found, item.description, label.priceCents, {}};
        priced.spokenDescription = item.spokenDescription;
        return priced;
    }
    // The price per kilo, and on promotion the usual price, become the
    // prices of this weight.
    const auto ofThisWeight = [this, &label](qint64 centsPerKilo) {
        const std::optional<qint64> cents = priceForWeight(centsPerKilo, label.grams, m_labels->rounding());
        return cents && *cents <= MaxPriceCents ? cents : std::nullopt;
    };
    const std::optional<qint64> paid = ofThisWeight(item.priceCents);
    const std::optional<qint64> normal = item.normalPriceCents ? ofThisWeight(*item.normalPriceCents) : std::nullopt;
    if (!paid || (item.normalPriceCents && !normal))
        return {Lookup::Result::Unavailable,
                {},
                0,
                tr("o preço de %1 do código %2 passa do maior que o terminal mostra")
                    .arg(formattedWeight(label.grams), label.itemCode)};
    item.unitPriceCents = item.priceCents;
    item.unit = QStringLiteral("kg");
    item.grams = label.grams;
    item.priceCents = *paid;
    item.normalPriceCents = normal;
    return item;
}

// A server's connection kept since an earlier lookup may have been broken
// since (the server or the pooler restarted): a read that lost it at once is
// made again, once, on a new connection, so the first code after a restart
// gets its price. A read that failed otherwise (a statement refused, a
// server too slow) is not repeated.
bool ProductCatalog::lookUpOnANewConnection(const QString &code, QVariantList &row)
{
    if (m_db->isOpen() || m_db->failure() == CatalogConnection::Failure::Statement
        || m_lastRead.elapsed() > BrokenConnectionMs)
        return false;
    return open().isEmpty() && runLookup(code, row);
}

// One code as the catalogue keeps it.
Lookup ProductCatalog::findCode(const QString &code)
{
    m_outOfReach = m_source.kind == CatalogSource::Kind::PostgreSQL;
    const bool kept = m_open && m_source.kind == CatalogSource::Kind::PostgreSQL;
    if (QString problem = ready(); !problem.isEmpty())
        return {Lookup::Result::Unavailable, {}, 0, problem};

    QVariantList row;
    if (!runLookup(code, row) && !(kept && lookUpOnANewConnection(code, row))) {
        m_outOfReach = m_db->failure() != CatalogConnection::Failure::Statement
                       && m_source.kind == CatalogSource::Kind::PostgreSQL;
        Lookup unavailable{Lookup::Result::Unavailable, {}, 0, failure()};
        unavailable.detail = failureDetail();
        close(); // the next lookup opens it again
        return unavailable;
    }
    m_outOfReach = false;
    Lookup answer{Lookup::Result::NotFound, {}, 0, {}};
    if (!row.isEmpty()) {
        if (const std::optional<qint64> cents = priceCentsOf(row.value(1))) {
            answer = {Lookup::Result::Found, row.value(0).toString(), *cents, {}};
            addOffer(answer, row);
            if (m_spokenAt >= 0)
                answer.spokenDescription = row.value(m_spokenAt).toString();
        } else
            answer = {Lookup::Result::Unavailable,
                      {},
                      0,
                      tr("o preço do código %1 no catálogo %2 não é um número inteiro de centavos de 1 a %3: %4")
                          .arg(code, m_source.shown, QString::number(MaxPriceCents),
                               row.value(1).isNull() ? tr("nenhum") : row.value(1).toString())};
    }
    releaseFile();
    return answer;
}

CatalogSummary ProductCatalog::summary()
{
    CatalogSummary summary;
    m_identityChecked.invalidate(); // the file as it is now, not as the last lookup saw it
    if (summary.problem = ready(); !summary.problem.isEmpty())
        return summary;
    if (m_source.kind == CatalogSource::Kind::SQLite)
        summary.updated = QFileInfo(m_source.path).lastModified();
    summary.products = productCount();
    releaseFile();
    return summary;
}

std::optional<IdleMessages> ProductCatalog::idleMessages()
{
    CatalogRows columns, rows;
    const bool read = ready().isEmpty() && columnsOf(QStringLiteral("mensagens"), columns) && !columns.isEmpty()
                      && run(QStringLiteral("SELECT %1, %2 FROM mensagens "
                                            "WHERE loja = ? OR loja IS NULL OR loja = '' "
                                            "ORDER BY (loja IS NULL OR loja = '') LIMIT 1")
                                 .arg(cutTo(QStringLiteral("mensagem1"), MaxDisplayColumns),
                                      cutTo(QStringLiteral("mensagem2"), MaxDisplayColumns)),
                             {m_store}, rows, StatementDeadlineMs);
    releaseFile();
    if (!read || rows.isEmpty())
        return std::nullopt;
    return IdleMessages{displayText(rows.first().value(0).toString()), displayText(rows.first().value(1).toString())};
}

std::optional<ProductCatalog::ServerFacts> ProductCatalog::serverFacts()
{
    CatalogRows rows;
    if (m_source.kind == CatalogSource::Kind::SQLite || !ready().isEmpty()
        || !run(QString::fromLatin1(ServerFactsQuery), {}, rows, StatementDeadlineMs) || rows.isEmpty())
        return std::nullopt;
    return ServerFacts{
        m_db->transport(), rows.first().value(0).toBool(), rows.first().value(1).toInt() != m_db->backendPid(),
        m_db->port(),      m_db->checksServer(),           m_db->sslMode()};
}

QString ProductCatalog::version()
{
    if (m_source.kind == CatalogSource::Kind::SQLite) {
        const std::optional<FileIdentity> file = FileIdentity::of(m_source.path);
        return file ? QStringLiteral("%1.%2.%3").arg(file->device).arg(file->file).arg(file->modifiedNs) : QString();
    }
    CatalogRows rows;
    if (!ready().isEmpty() || !run(QString::fromLatin1(ServerVersionQuery), {}, rows, StatementDeadlineMs)
        || rows.isEmpty()) {
        close();
        return {};
    }
    // A server's catalogue written anew while connected may keep codes otherwise.
    const QString version = rows.first().value(0).toString();
    if (version != m_serverVersion)
        readCodesAndRoute();
    m_serverVersion = version;
    return version;
}

// A promotion on today, at a price below the usual one (where a store's
// prices disagree, the customer pays the lowest); the price per unit of
// measure. What does not make sense in them is passed over.
void ProductCatalog::addOffer(Lookup &answer, const QVariantList &row) const
{
    if (const int promotion = m_promotionAt; promotion >= 0) {
        const std::optional<qint64> cents = priceCentsOf(row.value(promotion));
        const QString first = row.value(promotion + 1).toString(), last = row.value(promotion + 2).toString();
        const Promotion offer{cents.value_or(-1), promotionDay(first), promotionDay(last)};
        if (cents && (!offer.firstDay.isValid() || !offer.lastDay.isValid()))
            answer.note =
                tr("promoção deixada de fora: os dias \"%1\" e \"%2\" não são datas como 2026-12-01").arg(first, last);
        if (cents && offer.paidOn(m_day.isValid() ? m_day : QDate::currentDate(), answer.priceCents)) {
            answer.normalPriceCents = answer.priceCents;
            answer.priceCents = offer.priceCents;
            answer.offerUntil = offer.lastDay;
        }
    }
    addConditionalPrices(answer, row);
    if (const int measure = m_measureAt; measure >= 0) {
        const Measure sold{row.value(measure).toString(), row.value(measure + 1).toLongLong()};
        if (isUnitOfSale(sold.unit)) {
            answer.unitPriceCents = sold.unitPriceCents(answer.priceCents);
            answer.unit = sold.unit;
            answer.contentMilli = sold.contentMilli;
        }
    }
}

// The prices on a condition, where they are below the price paid: never
// shown as the price, always with their condition.
void ProductCatalog::addConditionalPrices(Lookup &answer, const QVariantList &row) const
{
    if (const int quantity = m_quantityAt; quantity >= 0) {
        const std::optional<qint64> cents = priceCentsOf(row.value(quantity));
        const qint64 minimum = row.value(quantity + 1).toLongLong();
        if (cents && *cents < answer.priceCents && minimum >= 2)
            answer.quantityPrice = QuantityPrice{*cents, minimum};
    }
    if (const int card = m_cardAt; card >= 0) {
        if (const std::optional<qint64> cents = priceCentsOf(row.value(card)); cents && *cents < answer.priceCents)
            answer.cardPriceCents = cents;
    }
}

qint64 ProductCatalog::productCount()
{
    CatalogRows count;
    if (run(QStringLiteral("SELECT count(*) FROM produtos"), {}, count, StatementDeadlineMs) && !count.isEmpty())
        return count.first().value(0).toLongLong();
    return -1;
}

void ProductCatalog::readAsOneSnapshot()
{
    CatalogRows none;
    if (m_source.kind == CatalogSource::Kind::SQLite && FileIdentity::replaceableWhileOpen() && ready().isEmpty())
        m_db->run(QStringLiteral("BEGIN"), {}, none, StatementDeadlineMs);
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
        if (m_lastServerAttempt.isValid() && m_lastServerAttempt.elapsed() < m_pauseMs)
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
