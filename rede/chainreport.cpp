#include "rede/chainreport.h"

#include "base/reporttext.h"
#include "catalogo/consulta/lookup.h"
#include "catalogo/consulta/productcatalog.h"
#include "rede/reportsender.h"
#include "rede/storecounts.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ChainReport", text);
}

constexpr int statementMs = 60 * 1000;

QDateTime fromEpoch(const QVariant &seconds)
{
    return seconds.isNull() ? QDateTime() : QDateTime::fromSecsSinceEpoch(seconds.toLongLong());
}

QString shown(const QDateTime &when)
{
    return when.isValid() ? when.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")) : tr("nunca");
}

QString csvTime(const QDateTime &when)
{
    return when.isValid() ? when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

} // namespace

// The whole report in one pass over the table: its figures grouped four ways
// at once (each way's group number is what GROUPING() gives it), the codes'
// groups by store summed up across stores after.
//   3: a store's day       7: a store's last heartbeat
//   5: a store's terminal  6: a code in a store
namespace {

enum Grouping { OfStoreDay = 3, OfStoreTerminal = 5, OfCodeInStore = 6, OfStore = 7 };

QString oneScan(const QString &table)
{
    return QStringLiteral(
               "WITH p AS (SELECT ?::date AS desde, ?::text AS outros), grupos AS ("
               "SELECT GROUPING(loja, dia, terminal, codigo) AS g, loja, dia, terminal, codigo, "
               "count(*) FILTER (WHERE tipo IN ('encontrados', 'nao_cadastrados', 'indisponiveis') "
               "AND dia >= p.desde) AS do_dia, "
               "COALESCE(sum(quantidade) FILTER (WHERE tipo = 'encontrados' AND dia >= p.desde), 0) AS encontrados, "
               "COALESCE(sum(quantidade) FILTER (WHERE tipo = 'nao_cadastrados' AND dia >= p.desde), 0) AS nao, "
               "COALESCE(sum(quantidade) FILTER (WHERE tipo = 'indisponiveis' AND dia >= p.desde), 0) AS indisp, "
               "count(*) FILTER (WHERE tipo = 'batimento') AS batimentos, "
               "max(momento) FILTER (WHERE isfinite(momento) AND tipo = 'batimento') AS sinal, "
               "max(momento) FILTER (WHERE isfinite(momento) AND terminal IS NOT NULL) AS consulta, "
               "sum(quantidade) FILTER (WHERE tipo = 'codigo' AND codigo <> p.outros AND dia >= p.desde) AS vezes "
               "FROM %1, p GROUP BY GROUPING SETS ((loja, dia), (loja), (loja, terminal), (codigo, loja))) "
               "(SELECT g, loja, dia::text, terminal, encontrados, nao, indisp, "
               "floor(extract(epoch FROM CASE WHEN g = %3 THEN sinal ELSE consulta END))::bigint FROM grupos "
               "WHERE (g = %2 AND do_dia > 0) OR (g = %3 AND batimentos > 0) OR (g = %4 AND terminal IS NOT NULL) "
               "ORDER BY loja, dia) "
               "UNION ALL (SELECT %5, codigo, NULL, count(*)::int, sum(vezes), NULL, NULL, NULL FROM grupos "
               "WHERE g = %5 AND vezes IS NOT NULL GROUP BY codigo ORDER BY sum(vezes) DESC, codigo LIMIT %6)")
        .arg(table)
        .arg(OfStoreDay)
        .arg(OfStore)
        .arg(OfStoreTerminal)
        .arg(OfCodeInStore)
        .arg(ChainReport::CodesShown);
}

} // namespace

ChainReport ChainReport::read(PgConnection &db, const QDate &since, QString &error)
{
    const QString table = QString::fromLatin1(ReportSender::Table);
    const QString from = since.isValid() ? since.toString(Qt::ISODate) : QStringLiteral("1970-01-01");
    CatalogRows rows;
    ChainReport report;
    if (!db.run(oneScan(table), {from, StoreCounts::OtherCodes}, rows, statementMs)) {
        error =
            db.sqlState() == "42P01"
                ? tr("a tabela %1 não existe nesse banco: a matriz roda relatorio-lojas-matriz.sql (a receita da rede)")
                      .arg(table)
            : db.sqlState() == "42501" ? tr("este usuário não pode ler os relatórios das lojas: leia como matriz")
                                       : db.error();
        return report;
    }
    for (const QVariantList &row : std::as_const(rows)) {
        const QString key = row.value(1).toString();
        switch (row.value(0).toInt()) {
        case OfStoreDay: {
            DayReport day;
            day.day = QDate::fromString(row.value(2).toString(), Qt::ISODate);
            day.found = row.value(4).toLongLong();
            day.notFound = row.value(5).toLongLong();
            day.unavailable = row.value(6).toLongLong();
            day.lookups = day.found + day.notFound + day.unavailable;
            report.stores[key].days << day;
            break;
        }
        case OfStore:
            report.stores[key].lastHeartbeat = fromEpoch(row.value(7));
            break;
        case OfStoreTerminal:
            report.stores[key].terminals.insert(row.value(3).toInt(), fromEpoch(row.value(7)));
            break;
        case OfCodeInStore:
            report.codes << MissingCode{key, row.value(4).toLongLong(), row.value(3).toInt()};
            break;
        }
    }
    return report;
}

bool ChainReport::silent(const Store &store, const QDateTime &lastLookup, const QDateTime &now, qint64 silenceSecs)
{
    const bool serving = store.lastHeartbeat.isValid() && store.lastHeartbeat.secsTo(now) <= silenceSecs;
    return serving && (!lastLookup.isValid() || lastLookup.secsTo(now) > silenceSecs);
}

QString ChainReport::text(const QDateTime &now, qint64 silenceSecs) const
{
    if (stores.isEmpty())
        return tr("Nenhuma loja mandou relatório.\n");
    QString text;
    for (auto store = stores.cbegin(); store != stores.cend(); ++store) {
        text += tr("Loja %1, último sinal: %2\n").arg(displayText(store.key()), shown(store->lastHeartbeat));
        for (const DayReport &day : store->days)
            text += QStringLiteral("  %1: %2.\n").arg(day.day.toString(QStringLiteral("dd/MM/yyyy")), dayFigures(day));
        for (auto terminal = store->terminals.cbegin(); terminal != store->terminals.cend(); ++terminal) {
            if (silent(*store, *terminal, now, silenceSecs))
                text += tr("  Terminal %1 sem consultas desde %2, com a loja aberta: veja se está funcionando.\n")
                            .arg(terminal.key())
                            .arg(shown(*terminal));
        }
    }
    if (!codes.isEmpty())
        text += tr("Códigos não cadastrados, nas lojas todas, os mais procurados primeiro:\n");
    for (const MissingCode &code : codes)
        text += tr("  %1  %2, em %3\n")
                    .arg(displayText(code.code), -14)
                    .arg(counted(code.times, "vez", "vezes"), counted(code.stores, "loja", "lojas"));
    return text;
}

QString ChainReport::csv(const QDateTime &now, qint64 silenceSecs) const
{
    QString csv = QStringLiteral("loja;data;consultas;encontradas;percentual_encontradas;nao_cadastradas;"
                                 "indisponiveis;ultimo_sinal\n");
    for (auto store = stores.cbegin(); store != stores.cend(); ++store) {
        for (const DayReport &day : store->days)
            csv += QStringLiteral("%1;%2;%3;%4;%5;%6;%7;%8\n")
                       .arg(csvText(store.key()), day.day.toString(Qt::ISODate))
                       .arg(day.lookups)
                       .arg(day.found)
                       .arg(foundShare(day))
                       .arg(day.notFound)
                       .arg(day.unavailable)
                       .arg(csvTime(store->lastHeartbeat));
    }
    csv += QStringLiteral("\nloja;terminal;ultima_consulta;em_silencio\n");
    for (auto store = stores.cbegin(); store != stores.cend(); ++store) {
        for (auto terminal = store->terminals.cbegin(); terminal != store->terminals.cend(); ++terminal)
            csv += QStringLiteral("%1;%2;%3;%4\n")
                       .arg(csvText(store.key()))
                       .arg(terminal.key())
                       .arg(csvTime(*terminal), silent(*store, *terminal, now, silenceSecs) ? QStringLiteral("sim")
                                                                                            : QStringLiteral("nao"));
    }
    csv += QStringLiteral("\ncodigo_nao_cadastrado;vezes;lojas\n");
    for (const MissingCode &code : codes)
        csv += QStringLiteral("%1;%2;%3\n").arg(csvText(code.code)).arg(code.times).arg(code.stores);
    return csv;
}
