#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

// The lookups of a day, as the log tells them: how many, how many found, and
// the codes not found with how often each was looked up, most first.
struct DayReport
{
    QDate day;
    qint64 lookups = 0;
    qint64 found = 0;
    qint64 notFound = 0;
    qint64 unavailable = 0;
    qint64 invalid = 0; // misread or mistyped: a check digit that does not hold
    QList<std::pair<QString, int>> missing;
};

// Reads log lines, one at a time, from `since` on; anything but a lookup is skipped.
class LookupReport
{
public:
    explicit LookupReport(QDate since = {}) : m_since(since) { }

    void read(const QString &line);
    QList<DayReport> days() const;

private:
    struct Day
    {
        DayReport counts;
        QMap<QString, int> missing;
    };

    QDate m_since;
    QMap<QDate, Day> m_days;
};

// A day's figures for a person: "120 consultas, 85,0% encontradas, 3 não
// cadastradas, 0 indisponíveis"; and the share found alone ("85,0").
QString dayFigures(const DayReport &day);
QString foundShare(const DayReport &day);

// For a person: a paragraph a day.
QString reportText(const QList<DayReport> &days);
// For a spreadsheet: a row for each code not found, a day's figures on each of
// its rows (one row for a day with none), separated by semicolons.
QString reportCsv(const QList<DayReport> &days);
