/*
 * Reads the stores' daily sums from PostgreSQL into one ChainReport, then renders that report as
 * text for people or as CSV. The read fills a map keyed by store from three statements and a list
 * of missing codes from a fourth; if one statement fails, the report comes back empty with a
 * reason. Both renderings take the current time and the silence limit as arguments and share one
 * test for silent terminals, so they agree when given the same values.
 */
#include "rede/chainreport.h"

#include "base/reporttext.h"
#include "catalogo/consulta/lookup.h"
#include "catalogo/consulta/productcatalog.h"
#include "rede/storecounts.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ChainReport", text);
}

// The time limit handed to each statement separately, so a whole read can take up to four times as
// long.
constexpr int statementMs = 60 * 1000;

// A null maximum, from a group with no finite time, becomes an invalid date, which the text shows
// as "nunca" and the CSV as an empty field.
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

// Four statements over the daily sums: the stores' days, heartbeats and
// terminals read the few rows that are not codes through their own index
// (relatorio_lojas_dias_figuras); the codes are most of the table, read once,
// summed by code and store in a hash, then by code (count(DISTINCT loja)
// sorted the whole table on disk).
ChainReport ChainReport::read(PgConnection &db, const QDate &since, QString &error)
{
    const QString table = QString::fromLatin1(Table);
    // An early date stands in for "every day", so the statements keep one form. Only the daily
    // figures and the codes are bounded by it: last heartbeats and last lookups are read whatever
    // their age.
    const QString from = since.isValid() ? since.toString(Qt::ISODate) : QStringLiteral("1970-01-01");
    CatalogRows days, beats, terminals, codes;
    // The && chain stops at the first failure, so the state and error read below belong to the
    // statement that failed. The table name is put in with arg because SQL cannot bind an
    // identifier; values go through the ? marks. The isfinite filter matters because an infinite
    // timestamp has no epoch that fits a bigint, and one such row would fail the whole statement.
    const bool read =
        db.run(QStringLiteral("SELECT loja, dia::text, "
                              "COALESCE(sum(quantidade) FILTER (WHERE tipo = 'encontrados'), 0), "
                              "COALESCE(sum(quantidade) FILTER (WHERE tipo = 'nao_cadastrados'), 0), "
                              "COALESCE(sum(quantidade) FILTER (WHERE tipo = 'indisponiveis'), 0) "
                              "FROM %1 WHERE tipo IN ('encontrados', 'nao_cadastrados', 'indisponiveis') "
                              "AND dia >= ?::date GROUP BY loja, dia ORDER BY loja, dia")
                   .arg(table),
               {from}, days, statementMs)
        && db.run(
            QStringLiteral(
                "SELECT loja, floor(extract(epoch FROM max(momento) FILTER (WHERE isfinite(momento))))::bigint FROM %1 "
                "WHERE tipo = 'batimento' GROUP BY loja")
                .arg(table),
            {}, beats, statementMs)
        && db.run(
            QStringLiteral(
                "SELECT loja, terminal, floor(extract(epoch FROM max(momento) FILTER (WHERE isfinite(momento))))::bigint FROM %1 "
                "WHERE terminal IS NOT NULL AND tipo <> 'codigo' GROUP BY loja, terminal ORDER BY loja, terminal")
                .arg(table),
            {}, terminals, statementMs)
        && db.run(
            QStringLiteral("SELECT codigo, sum(vezes), count(*) FROM (SELECT codigo, loja, sum(quantidade) AS vezes "
                           "FROM %1 WHERE tipo = 'codigo' AND codigo <> ? AND dia >= ?::date "
                           "GROUP BY codigo, loja) por_loja GROUP BY codigo ORDER BY 2 DESC, codigo LIMIT %2")
                .arg(table)
                .arg(CodesShown),
            {StoreCounts::OtherCodes, from}, codes, statementMs);
    ChainReport report;
    if (!read) {
        // 42P01 is PostgreSQL's code for an undefined table and 42501 the one for a missing
        // privilege; both get advice the user can act on, the rest the server's own message.
        error =
            db.sqlState() == "42P01"
                ? tr("a tabela %1 não existe nesse banco: a matriz roda relatorio-lojas-matriz.sql (a receita da rede)")
                      .arg(table)
            : db.sqlState() == "42501" ? tr("este usuário não pode ler os relatórios das lojas: leia como matriz")
                                       : db.error();
        return report;
    }
    // The rows come ordered by store and day, so appending keeps each store's days in date order.
    // The [] creates the store the first time it is named.
    for (const QVariantList &row : std::as_const(days)) {
        DayReport day;
        day.day = QDate::fromString(row.value(1).toString(), Qt::ISODate);
        day.found = row.value(2).toLongLong();
        day.notFound = row.value(3).toLongLong();
        day.unavailable = row.value(4).toLongLong();
        // Each lookup ends in one of the three results, so 90 found, 8 not registered and 2
        // unavailable make 100 lookups.
        day.lookups = day.found + day.notFound + day.unavailable;
        report.stores[row.value(0).toString()].days << day;
    }
    // A store that sent heartbeats but no lookups in the period gets its entry here, with an empty
    // list of days.
    for (const QVariantList &row : std::as_const(beats))
        report.stores[row.value(0).toString()].lastHeartbeat = fromEpoch(row.value(1));
    for (const QVariantList &row : std::as_const(terminals))
        report.stores[row.value(0).toString()].terminals.insert(row.value(1).toInt(), fromEpoch(row.value(2)));
    // The inner query leaves one row per code and store, so its row count is the number of stores:
    // 5 times in one store and 4 in another arrive here as 9 times, 2 stores. Equal totals are
    // ordered by code, which keeps the cut at CodesShown stable.
    for (const QVariantList &row : std::as_const(codes))
        report.codes << MissingCode{row.value(0).toString(), row.value(1).toLongLong(), row.value(2).toInt()};
    return report;
}

bool ChainReport::silent(const Store &store, const QDateTime &lastLookup, const QDateTime &now, qint64 silenceSecs)
{
    // Without a recent heartbeat the store may simply be closed, so its terminals are not accused.
    // With a limit of 3600, a heartbeat 3600 seconds old still counts as serving.
    const bool serving = store.lastHeartbeat.isValid() && store.lastHeartbeat.secsTo(now) <= silenceSecs;
    // The limit itself is not yet silence: 3600 seconds since the last lookup passes, 3601 does
    // not. An invalid last lookup counts as silent.
    return serving && (!lastLookup.isValid() || lastLookup.secsTo(now) > silenceSecs);
}

QString ChainReport::text(const QDateTime &now, qint64 silenceSecs) const
{
    if (stores.isEmpty())
        return tr("Nenhuma loja mandou relatório.\n");
    QString text;
    // QMap iterates in key order, so stores come out sorted by name and terminals by number.
    for (auto store = stores.cbegin(); store != stores.cend(); ++store) {
        text += tr("Loja %1, último sinal: %2\n").arg(displayText(store.key()), shown(store->lastHeartbeat));
        for (const DayReport &day : store->days)
            text += QStringLiteral("  %1: %2.\n").arg(day.day.toString(QStringLiteral("dd/MM/yyyy")), dayFigures(day));
        for (auto terminal = store->terminals.cbegin(); terminal != store->terminals.cend(); ++terminal) {
            // Terminals are mentioned only when silent; the CSV lists them all with a yes or no.
            if (silent(*store, *terminal, now, silenceSecs))
                text += tr("  Terminal %1 sem consultas desde %2, com a loja aberta: veja se está funcionando.\n")
                            .arg(terminal.key())
                            .arg(shown(*terminal));
        }
    }
    if (!codes.isEmpty())
        text += tr("Códigos não cadastrados, nas lojas todas, os mais procurados primeiro:\n");
    // The negative width pads the code on the right to 14 characters, so a 13-digit code gets one
    // space and the counts line up.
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
    // One row per store and day, with the store's last heartbeat repeated in each. A store without
    // days has no row here, but its terminals still appear in the next table.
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
    // The leading line break leaves an empty line between tables, each of which has its own header
    // and column count.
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
