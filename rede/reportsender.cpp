#include "rede/reportsender.h"

#include "base/keptfolder.h"
#include "catalogo/consulta/productcatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ReportSender", text);
}

// A batch's rows as the server's relatorio_enviar takes them: linha, tipo,
// dia, terminal, codigo, quantidade, momento, null where a kind has none.
QJsonArray rowsOf(const StoreCounts &counts)
{
    QJsonArray rows;
    const auto row = [&rows](const QString &kind, const QDate &day, const QJsonValue &terminal, const QJsonValue &code,
                             qint64 count, const QDateTime &when) {
        rows.append(
            QJsonObject{{QStringLiteral("linha"), rows.size() + 1},
                        {QStringLiteral("tipo"), kind},
                        {QStringLiteral("dia"), day.toString(Qt::ISODate)},
                        {QStringLiteral("terminal"), terminal},
                        {QStringLiteral("codigo"), code},
                        {QStringLiteral("quantidade"), count},
                        {QStringLiteral("momento"), when.isValid() ? QJsonValue(reportTime(when)) : QJsonValue()}});
    };
    if (counts.heartbeat.isValid())
        row(QStringLiteral("batimento"), counts.heartbeat.toLocalTime().date(), {}, {}, 1, counts.heartbeat);
    for (auto it = counts.terminals.cbegin(); it != counts.terminals.cend(); ++it) {
        const std::pair<const char *, qint64> kinds[] = {
            {"encontrados", it->found}, {"nao_cadastrados", it->notFound}, {"indisponiveis", it->unavailable}};
        for (const auto &[kind, count] : kinds) {
            if (count > 0)
                row(QString::fromLatin1(kind), it.key().first, it.key().second, {}, count, it->last);
        }
    }
    for (auto it = counts.codes.cbegin(); it != counts.codes.cend(); ++it)
        row(QStringLiteral("codigo"), it.key().first, {}, it.key().second, it->times, it->last);
    return rows;
}

} // namespace

ReportSender::ReportSender(QString store, QString pendingFile)
    : m_store(std::move(store)),
      m_file(std::move(pendingFile))
{
    load();
}

void ReportSender::add(const StoreCounts &recorded)
{
    if (recorded.isEmpty())
        return;
    // Below MaxBatches, a batch whose COMMIT went unanswered is left as it is and new counts get a
    // fresh id: under an id already stored, their rows could be dropped as conflicts.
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

// What did not go is written down afterwards, and only then: a batch that
// went costs the disk nothing.
QString ReportSender::send(const StoreCounts &recorded, PgConnection *server)
{
    add(recorded);
    QString problem;
    while (!m_batches.isEmpty()) {
        if (!server) {
            problem = tr("o catálogo está sem conexão com o servidor agora");
            break;
        }
        const Outcome outcome = sendOne(m_batches.first(), *server);
        if (outcome == Outcome::Sent || outcome == Outcome::Refused) {
            m_batches.removeFirst();
            if (outcome == Outcome::Refused)
                problem = tr("o servidor recusou um lote do relatório, que foi deixado de lado: %1").arg(m_problem);
            continue;
        }
        if (outcome == Outcome::Unknown)
            m_batches.first().committed = true;
        problem = m_problem;
        break;
    }
    if (!save()) {
        const QString unsaved = tr("não foi possível gravar %1").arg(QDir::toNativeSeparators(m_file));
        problem = problem.isEmpty() ? unsaved : problem + QStringLiteral("; ") + unsaved;
    }
    return problem;
}

// A batch in one call of the server's relatorio_enviar, which takes it only
// for this store's login; the store's login reads only by default, so the
// transaction says it writes. It and the call go in one round trip, the
// COMMIT in a second: a pooler's server connection is held for those two. A batch
// the server refuses for what it holds can never go, and is not tried again.
ReportSender::Outcome ReportSender::sendOne(const Batch &batch, PgConnection &db)
{
    const QString rows = QString::fromUtf8(QJsonDocument(rowsOf(batch.counts)).toJson(QJsonDocument::Compact));
    CatalogRows none;
    if (!db.runTogether({{QStringLiteral("BEGIN READ WRITE"), {}},
                         {QStringLiteral("SELECT %1(?, ?, ?::jsonb)").arg(QString::fromLatin1(Function)),
                          {m_store, batch.id, rows}}},
                        ProductCatalog::StatementDeadlineMs)) {
        m_problem = db.sqlState() == "42883" ? tr("o servidor da rede não tem a função %1: a matriz roda "
                                                  "relatorio-lojas-matriz.sql (a receita da rede)")
                                                   .arg(QString::fromLatin1(Function))
                                             : db.error();
        const bool refused = db.sqlState() == "22023";
        if (db.isOpen())
            db.run(QStringLiteral("ROLLBACK"), {}, none, ProductCatalog::StatementDeadlineMs);
        return refused ? Outcome::Refused : Outcome::NotSent;
    }
    // Only the COMMIT's answer, once lost, leaves it unknown whether it arrived.
    if (db.run(QStringLiteral("COMMIT"), {}, none, ProductCatalog::StatementDeadlineMs))
        return Outcome::Sent;
    m_problem = db.error();
    return db.failure() == CatalogConnection::Failure::Statement ? Outcome::NotSent : Outcome::Unknown;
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
        batches.append(QJsonObject{{QStringLiteral("id"), batch.id},
                                   {QStringLiteral("enviado"), batch.committed},
                                   {QStringLiteral("contagens"), batch.counts.toJson()}});
    if (batches.isEmpty() && !QFileInfo::exists(m_file))
        return true;
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    return KeptFolder::of(m_file)
        .write(QFileInfo(m_file).fileName(),
               QJsonDocument(QJsonObject{{QStringLiteral("lotes"), batches}}).toJson(QJsonDocument::Compact))
        .isEmpty();
}
