#include "rede/reportsender.h"

#include "base/keptfolder.h"
#include "catalogo/consulta/productcatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ReportSender", text);
}

// A batch's rows, each the values after the store and the batch's id:
// linha, tipo, dia, terminal, codigo, quantidade, momento.
QList<QStringList> rowsOf(const StoreCounts &counts)
{
    QList<QStringList> rows;
    const auto row = [&rows](const QString &kind, const QDate &day, const QString &terminal, const QString &code,
                             qint64 count, const QDateTime &when) {
        rows << QStringList{QString::number(rows.size() + 1), kind, day.toString(Qt::ISODate), terminal, code,
                            QString::number(count), reportTime(when)};
    };
    if (counts.heartbeat.isValid())
        row(QStringLiteral("batimento"), counts.heartbeat.toLocalTime().date(), {}, {}, 1, counts.heartbeat);
    for (auto it = counts.terminals.cbegin(); it != counts.terminals.cend(); ++it) {
        const QString terminal = QString::number(it.key().second);
        const std::pair<const char *, qint64> kinds[] = {
            {"encontrados", it->found}, {"nao_cadastrados", it->notFound}, {"indisponiveis", it->unavailable}};
        for (const auto &[kind, count] : kinds) {
            if (count > 0)
                row(QString::fromLatin1(kind), it.key().first, terminal, {}, count, it->last);
        }
    }
    for (auto it = counts.codes.cbegin(); it != counts.codes.cend(); ++it)
        row(QStringLiteral("codigo"), it.key().first, {}, it.key().second, it->times, it->last);
    return rows;
}

} // namespace

ReportSender::ReportSender(const QString &server, QString store, QString pendingFile, const std::atomic<bool> *leaving)
    : m_server(CatalogSource::parse(server)),
      m_store(std::move(store)),
      m_file(std::move(pendingFile)),
      m_db(m_server.params, leaving)
{
    load();
}

void ReportSender::add(const StoreCounts &recorded)
{
    if (recorded.isEmpty())
        return;
    if (!m_batches.isEmpty() && (!m_batches.last().committed || m_batches.size() >= MaxBatches))
        m_batches.last().counts.merge(recorded);
    else
        m_batches.append({QUuid::createUuid().toString(QUuid::WithoutBraces), recorded});
}

bool ReportSender::keep(const StoreCounts &recorded)
{
    add(recorded);
    return save();
}

QString ReportSender::send(const StoreCounts &recorded)
{
    add(recorded);
    QString problem = save() ? QString() : tr("não foi possível gravar %1").arg(QDir::toNativeSeparators(m_file));
    while (!m_batches.isEmpty()) {
        const Outcome outcome = sendOne(m_batches.first());
        if (outcome == Outcome::Sent) {
            m_batches.removeFirst();
            continue;
        }
        if (outcome == Outcome::Unknown)
            m_batches.first().committed = true;
        problem = m_problem;
        break;
    }
    save();
    return problem;
}

// A batch's rows in one transaction; the store's login reads only by
// default, so the transaction says it writes.
ReportSender::Outcome ReportSender::sendOne(const Batch &batch)
{
    if (!m_server.error.isEmpty()) {
        m_problem = m_server.error;
        return Outcome::NotSent;
    }
    if (!m_db.isOpen() && !m_db.open(ProductCatalog::ConnectDeadlineMs)) {
        m_problem = m_db.error();
        return Outcome::NotSent;
    }
    CatalogRows none;
    if (!m_db.run(QStringLiteral("BEGIN READ WRITE"), {}, none, ProductCatalog::StatementDeadlineMs)
        || !runRows(batch)) {
        m_problem = m_db.error();
        m_db.run(QStringLiteral("ROLLBACK"), {}, none, ProductCatalog::StatementDeadlineMs);
        return Outcome::NotSent;
    }
    if (m_db.run(QStringLiteral("COMMIT"), {}, none, ProductCatalog::StatementDeadlineMs))
        return Outcome::Sent;
    m_problem = m_db.error();
    return m_db.failure() == CatalogConnection::Failure::Statement ? Outcome::NotSent : Outcome::Unknown;
}

bool ReportSender::runRows(const Batch &batch)
{
    const QList<QStringList> rows = rowsOf(batch.counts);
    for (qsizetype first = 0; first < rows.size(); first += RowsPerStatement) {
        QStringList values, parameters;
        for (const QStringList &row : rows.mid(first, RowsPerStatement)) {
            values << QStringLiteral("(?, ?, ?::integer, ?, ?::date, NULLIF(?, '')::integer, NULLIF(?, ''), ?::bigint, "
                                     "NULLIF(?, '')::timestamptz)");
            parameters << m_store << batch.id << row;
        }
        CatalogRows none;
        if (!m_db.run(QStringLiteral("INSERT INTO %1 (loja, lote, linha, tipo, dia, terminal, codigo, quantidade, momento) "
                                     "VALUES %2 ON CONFLICT DO NOTHING")
                          .arg(QString::fromLatin1(Table), values.join(QStringLiteral(", "))),
                      parameters, none, ProductCatalog::StatementDeadlineMs))
            return false;
    }
    return true;
}

// A file that cannot be read (cut short by a power cut, say), or larger than
// the batches ever make it, is set aside rather than written over: what it
// held may still be read by a person. One another user put in its place is
// not read at all.
void ReportSender::load()
{
    const KeptFolder folder = KeptFolder::of(m_file);
    const QString name = QFileInfo(m_file).fileName();
    QString why;
    const std::optional<QByteArray> bytes = folder.read(name, MaxPendingBytes, why);
    QJsonParseError error{};
    const QJsonDocument saved = bytes ? QJsonDocument::fromJson(*bytes, &error) : QJsonDocument();
    if (!bytes || error.error != QJsonParseError::NoError) {
        if (folder.entry(name).state == KeptFolder::State::Trusted) {
            QFile::remove(m_file + QStringLiteral(".ilegivel"));
            QFile::rename(m_file, m_file + QStringLiteral(".ilegivel"));
        }
        return;
    }
    for (const QJsonValue &value : saved.object().value(QStringLiteral("lotes")).toArray()) {
        const QJsonObject batch = value.toObject();
        const QString id = batch.value(QStringLiteral("id")).toString();
        if (!id.isEmpty())
            m_batches.append({id, StoreCounts::fromJson(batch.value(QStringLiteral("contagens")).toObject()),
                              batch.value(QStringLiteral("enviado")).toBool()});
    }
}

// Whole or not at all: the old file stays until the new one is complete.
bool ReportSender::save() const
{
    QJsonArray batches;
    for (const Batch &batch : m_batches)
        batches.append(QJsonObject{{QStringLiteral("id"), batch.id}, {QStringLiteral("enviado"), batch.committed},
                                   {QStringLiteral("contagens"), batch.counts.toJson()}});
    if (batches.isEmpty() && !QFileInfo::exists(m_file))
        return true;
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    return KeptFolder::of(m_file)
        .write(QFileInfo(m_file).fileName(),
               QJsonDocument(QJsonObject{{QStringLiteral("lotes"), batches}}).toJson(QJsonDocument::Compact))
        .isEmpty();
}
