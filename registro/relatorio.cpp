/*
 * Counts the lookups found in log lines by day, and sets the result out as text for reading or as
 * CSV. Lines are given to read one at a time; days then makes a list from what has been gathered,
 * and reportText and reportCsv work on that list alone. Lines may come in any sequence, since each
 * is filed under its own day.
 */
#include "relatorio.h"

#include "base/reporttext.h"
#include "registro/eventos.h"

#include <QLocale>

#include <algorithm>

namespace {

const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);

} // namespace

QString foundShare(const DayReport &day)
{
    // A day without lookups gives "0,0" rather than a division by zero. 100.0 keeps the division
    // out of whole numbers: 2 found of 3 give "66,7".
    return brazil.toString(day.lookups == 0 ? 0.0 : 100.0 * day.found / day.lookups, 'f', 1);
}

QString dayFigures(const DayReport &day)
{
    // In "%2%" the second sign is a plain percent sign, not a marker.
    const QString figures = QStringLiteral("%1, %2% encontradas, %3, %4")
                                .arg(counted(day.lookups, "consulta", "consultas"), foundShare(day),
                                     counted(day.notFound, "não cadastrada", "não cadastradas"),
                                     counted(day.unavailable, "indisponível", "indisponíveis"));
    // Shown only when there are some: without it the figures would add up to less than the day's
    // lookups.
    return day.invalid == 0
               ? figures
               : figures + QStringLiteral(", %1").arg(counted(day.invalid, "de código inválido", "de código inválido"));
}

void LookupReport::read(const QString &line)
{
    const std::optional<LookupRecord> record = lookupRecordOf(line);
    // Without a valid m_since there is no lower limit; with one, that day itself still counts.
    // Leaving before m_days is touched keeps other lines from creating empty days.
    if (!record || (m_since.isValid() && record->day < m_since))
        return;
    Day &day = m_days[record->day];
    day.counts.day = record->day;
    ++day.counts.lookups;
    switch (record->result) {
    case Lookup::Result::Found:
        ++day.counts.found;
        break;
    case Lookup::Result::NotFound:
        ++day.counts.notFound;
        ++day.missing[record->code];
        break;
    case Lookup::Result::Unavailable:
        ++day.counts.unavailable;
        break;
    case Lookup::Result::InvalidCode: // misread or mistyped: a lookup, neither found nor missing
        ++day.counts.invalid;
        break;
    }
}

QList<DayReport> LookupReport::days() const
{
    QList<DayReport> days;
    for (const Day &day : m_days) {
        // Worked on as a copy, so days can be called between reads and the counting goes on
        // unchanged.
        DayReport report = day.counts;
        for (auto code = day.missing.cbegin(); code != day.missing.cend(); ++code)
            report.missing.append({code.key(), code.value()});
        // Most wanted first; stable, so codes asked for equally often keep the order they were
        // gathered in.
        std::stable_sort(report.missing.begin(), report.missing.end(),
                         [](const auto &a, const auto &b) { return a.second > b.second; });
        days.append(report);
    }
    return days;
}

QString reportText(const QList<DayReport> &days)
{
    if (days.isEmpty())
        return QStringLiteral("Nenhuma consulta no registro.\n");
    QString text;
    for (const DayReport &day : days) {
        text += QStringLiteral("%1: %2.\n").arg(day.day.toString(QStringLiteral("dd/MM/yyyy")), dayFigures(day));
        if (!day.missing.isEmpty())
            text += QStringLiteral("  Códigos não cadastrados, os mais procurados primeiro:\n");
        // The code is padded on the right to 14 places, so the counts line up after a 13-digit
        // code; a longer one is not cut.
        for (const auto &[code, times] : day.missing)
            text += QStringLiteral("    %1  %2\n").arg(code, -14).arg(counted(times, "vez", "vezes"));
    }
    return text;
}

QString reportCsv(const QList<DayReport> &days)
{
    QString csv = QStringLiteral("data;consultas;encontradas;percentual_encontradas;nao_cadastradas;indisponiveis;"
                                 "codigo_nao_cadastrado;vezes\n");
    for (const DayReport &day : days) {
        // The day's figures are repeated on the row of each missing code, so adding up a column
        // over the rows would count a day several times. The share's decimal comma does not clash
        // with the semicolon between fields.
        const QString figures = QStringLiteral("%1;%2;%3;%4;%5;%6;")
                                    .arg(day.day.toString(Qt::ISODate))
                                    .arg(day.lookups)
                                    .arg(day.found)
                                    .arg(foundShare(day))
                                    .arg(day.notFound)
                                    .arg(day.unavailable);
        // The figures already end in a semicolon; one more leaves the last two of the eight
        // columns empty, and the day still gets its row.
        if (day.missing.isEmpty())
            csv += figures + QStringLiteral(";\n");
        for (const auto &[code, times] : day.missing)
            csv += figures + QStringLiteral("%1;%2\n").arg(csvText(code)).arg(times);
    }
    return csv;
}
