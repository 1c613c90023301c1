#pragma once

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <cstdio>
#include <memory>

// The program's log: one line an event, "2026-12-13 10:31:05 <event>", in
// UTF-8. To a stream, or into a folder as a file a day,
// lumicador-2026-12-13.log, of which the last KeptDays are kept.
class EventLog
{
public:
    static constexpr int KeptDays = 30;

    explicit EventLog(std::FILE *stream);
    explicit EventLog(QString folder);

    // Where LogPlace says.
    static std::unique_ptr<EventLog> atLogPlace();

    void write(const QString &event, const QDateTime &at = QDateTime::currentDateTime());

    static QString fileName(QDate day);
    static QDate dayOfFile(const QString &fileName); // invalid for any other file

private:
    bool openDay(QDate day);
    void removeOldFiles(QDate today) const;
    void complain(const QString &problem);

    std::FILE *m_stream = nullptr;
    QString m_folder;
    QFile m_file;
    QDate m_day;
    bool m_complained = false;
};
