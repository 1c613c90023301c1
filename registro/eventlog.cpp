/*
 * Writes events as single lines, either to a stream or to a file that changes with the day. In a
 * folder, the first event of a day makes write call openDay, which closes the old file, prepares
 * the folder, opens the new file and deletes those too old. A failure is told on standard error
 * and does not reach the caller. The file names made by fileName are the ones dayOfFile reads
 * back, and deletion depends on the two agreeing.
 */
#include "eventlog.h"

#include "registro/logplace.h"

#include "base/keptfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("EventLog", text);
}

// An event on one line of plain text: line breaks and tabs become blanks, any
// other control character (an escape that would drive the terminal reading
// the log) is written as \xNN.
QString oneLine(const QString &event)
{
    QString line;
    line.reserve(event.size());
    for (const QChar c : event) {
        if (c == u'\n' || c == u'\r' || c == u'\t')
            line += u' ';
        else if (c.category() == QChar::Other_Control)
            line += QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        else
            line += c;
    }
    return line;
}

} // namespace

// The stream stays the caller's: it is flushed here but not closed.
EventLog::EventLog(std::FILE *stream) : m_stream(stream)
{ }

EventLog::EventLog(QString folder) : m_folder(std::move(folder))
{ }

std::unique_ptr<EventLog> EventLog::atLogPlace()
{
    const LogPlace place = LogPlace::find();
    return place.toStandardError ? std::make_unique<EventLog>(stderr) : std::make_unique<EventLog>(place.folder);
}

void EventLog::write(const QString &event, const QDateTime &at)
{
    // The line feed is added after oneLine has run, so it is the only one in the line, whatever
    // the event holds.
    const QByteArray bytes = (at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + oneLine(event)).toUtf8() + '\n';
    if (m_stream) {
        std::fwrite(bytes.constData(), 1, bytes.size(), m_stream);
        std::fflush(m_stream);
        return;
    }
    // m_day starts invalid, so the first event opens a file. The date is the event's own, not the
    // clock's.
    if (at.date() != m_day && !openDay(at.date()))
        return;
    if (m_file.write(bytes) != bytes.size() || !m_file.flush())
        complain(tr("Não foi possível escrever no registro %1: %2")
                     .arg(QDir(m_folder).filePath(fileName(m_day)), m_file.errorString()));
}

bool EventLog::openDay(QDate day)
{
    m_file.close();
    // Set before the steps that can fail, so a day that could not be opened is not tried again at
    // each event, only when the date changes.
    m_day = day;
    // Every lookup of the store is in it: its user's (and group's) to read.
    if (!QDir().mkpath(m_folder)) {
        complain(tr("Não foi possível criar a pasta do registro, %1.").arg(m_folder));
        return false;
    }
    // Applied at each opening, also to a folder that was already there. Changing the mode of
    // another user's folder normally fails, and then no file is opened in it.
    if (!QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadGroup | QFileDevice::ExeGroup)) {
        complain(tr("A pasta do registro, %1, não pôde ser fechada a outros usuários (ela é de outro usuário?): o "
                    "registro não é gravado nela.")
                     .arg(m_folder));
        return false;
    }
    if (const QString why = KeptFolder(m_folder).openToAppend(fileName(day), m_file); !why.isEmpty()) {
        complain(tr("Não foi possível abrir o registro: %1").arg(why));
        return false;
    }
    removeOldFiles(day);
    return true;
}

void EventLog::removeOldFiles(QDate today) const
{
    QDir folder(m_folder);
    for (const QString &name : folder.entryList({QStringLiteral("lumicador-*.log")}, QDir::Files)) {
        const QDate day = dayOfFile(name);
        // Today counts as one of the 30: on 31 December the file of 2 December (29 days) stays and
        // that of 1 December (30 days) goes. A file dated after today gives a negative number and
        // stays.
        if (day.isValid() && day.daysTo(today) >= KeptDays)
            folder.remove(name);
    }
}

// Said once on standard error: the service goes on without its log.
void EventLog::complain(const QString &problem)
{
    if (m_complained)
        return;
    m_complained = true;
    std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
}

QString EventLog::fileName(QDate day)
{
    return day.toString(QStringLiteral("'lumicador-'yyyy-MM-dd'.log'"));
}

QDate EventLog::dayOfFile(const QString &fileName)
{
    // Stricter than the wildcard in removeOldFiles, so a file such as lumicador-old.log is not
    // taken for a day's. A date that does not exist, such as 2026-13-01, passes the pattern but
    // comes out invalid.
    static const QRegularExpression pattern(QStringLiteral("^lumicador-(\\d{4}-\\d\\d-\\d\\d)\\.log$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    return match.hasMatch() ? QDate::fromString(match.captured(1), Qt::ISODate) : QDate();
}
