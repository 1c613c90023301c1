/*
 * Keeps the counts a report is made of and turns them into JSON and back. Each lookup raises a
 * tally for its day and terminal, and one that found nothing also goes through addMissing, which
 * bounds the list of codes. Merging and reading back pass through addMissing too, so the bound is
 * applied there as well. Times are compared by latest, so counts may be joined in either order and
 * still end with the newest moment.
 */
#include "rede/storecounts.h"

#include <QJsonArray>

#include <algorithm>

namespace {

// An invalid time stands for none: it loses to a valid one on either side, and two invalid ones
// give an invalid one.
QDateTime latest(const QDateTime &a, const QDateTime &b)
{
    return !a.isValid() || (b.isValid() && b > a) ? b : a;
}

QDateTime timeOf(const QJsonValue &value)
{
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

} // namespace

QString reportTime(const QDateTime &when)
{
    // Converted to UTC first, so that the text carries its zone and timeOf reads back the same
    // moment even if the machine's zone has changed.
    return when.isValid() ? when.toUTC().toString(Qt::ISODateWithMs) : QString();
}

void StoreCounts::add(int terminal, Lookup::Result result, const QString &code, const QDateTime &when)
{
    // A lookup at 23:30 three hours behind UTC belongs to that day, though in UTC it is already
    // 02:30 of the next.
    const QDate day = when.toLocalTime().date(); // the store's day
    Tally &tally = terminals[{day, terminal}];
    switch (result) {
    case Lookup::Result::Found:
        ++tally.found;
        break;
    case Lookup::Result::NotFound:
    case Lookup::Result::InvalidCode:
        ++tally.notFound;
        addMissing(day, code, {1, when});
        break;
    case Lookup::Result::Unavailable:
        ++tally.unavailable;
        break;
    }
    tally.last = latest(tally.last, when);
    // A settled lookup also proves the store was serving, so it moves the heartbeat.
    beat(when);
}

void StoreCounts::beat(const QDateTime &when)
{
    heartbeat = latest(heartbeat, when);
}

void StoreCounts::addMissing(const QDate &day, const QString &code, const Missing &seen)
{
    // Asked before codes[...] below, which would insert the entry and make every code look known.
    const bool known = codes.contains({day, code});
    // The limit is on entries over all days together. With 1000 held, a code already listed for
    // its day still counts under its own name, while a new one goes to that day's "*", itself an
    // entry beyond the 1000.
    const QString kept = known || codes.size() < MaxCodes ? code : OtherCodes;
    Missing &missing = codes[{day, kept}];
    missing.times += seen.times;
    missing.last = latest(missing.last, seen.last);
}

void StoreCounts::merge(const StoreCounts &later)
{
    for (auto it = later.terminals.cbegin(); it != later.terminals.cend(); ++it) {
        Tally &tally = terminals[it.key()];
        tally.found += it->found;
        tally.notFound += it->notFound;
        tally.unavailable += it->unavailable;
        tally.last = latest(tally.last, it->last);
    }
    for (auto it = later.codes.cbegin(); it != later.codes.cend(); ++it)
        addMissing(it.key().first, it.key().second, *it);
    beat(later.heartbeat);
}

QJsonObject StoreCounts::toJson() const
{
    // Rows are arrays without names: fromJson reads them by position, so a change of order here
    // must be made there too.
    QJsonArray tallies, missing;
    for (auto it = terminals.cbegin(); it != terminals.cend(); ++it)
        tallies.append(QJsonArray{it.key().first.toString(Qt::ISODate), it.key().second, it->found, it->notFound,
                                  it->unavailable, reportTime(it->last)});
    for (auto it = codes.cbegin(); it != codes.cend(); ++it)
        missing.append(
            QJsonArray{it.key().first.toString(Qt::ISODate), it.key().second, it->times, reportTime(it->last)});
    return {{QStringLiteral("terminais"), tallies},
            {QStringLiteral("codigos"), missing},
            {QStringLiteral("sinal"), reportTime(heartbeat)}};
}

StoreCounts StoreCounts::fromJson(const QJsonObject &json)
{
    StoreCounts counts;
    const auto day = [](const QJsonValue &value) { return QDate::fromString(value.toString(), Qt::ISODate); };
    for (const QJsonValue &row : json.value(QStringLiteral("terminais")).toArray()) {
        const QJsonArray t = row.toArray();
        // A missing or unreadable day, or a row that is no array, gives an invalid date, and the
        // row is skipped alone.
        if (day(t.at(0)).isValid())
            counts.terminals[{day(t.at(0)), t.at(1).toInt()}] = {t.at(2).toInteger(), t.at(3).toInteger(),
                                                                 t.at(4).toInteger(), timeOf(t.at(5))};
    }
    for (const QJsonValue &row : json.value(QStringLiteral("codigos")).toArray()) {
        const QJsonArray c = row.toArray();
        if (day(c.at(0)).isValid())
            counts.addMissing(day(c.at(0)), c.at(1).toString(), {c.at(2).toInteger(), timeOf(c.at(3))});
    }
    // An absent or empty text gives an invalid time, which means no heartbeat.
    counts.heartbeat = timeOf(json.value(QStringLiteral("sinal")));
    return counts;
}
