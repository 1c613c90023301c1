#include "csvreader.h"

#include "base/windows1252.h"

#include <QStringDecoder>

#include <deque>

QString decodeCsvText(const QByteArray &bytes)
{
    QByteArrayView content(bytes);
    if (content.startsWith("\xEF\xBB\xBF"))
        content = content.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(content);
    if (!utf8.hasError())
        return text;
    return fromWindows1252(content);
}

QChar detectSeparator(QStringView text)
{
    bool quoted = false;
    bool comma = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u';')
            return u';';
        else if (!quoted && c == u',')
            comma = true;
    }
    return comma ? u',' : u';';
}

namespace {

// Reads records field by field, keeping views into the text.
class Scanner
{
public:
    Scanner(QStringView text, QChar separator) : m_text(text), m_separator(separator) {}

    void run(const std::function<void(const CsvRecord &)> &visit)
    {
        CsvRecord record;
        while (m_at < m_text.size()) {
            record.line = m_line;
            record.fields.clear();
            m_unquoted.clear();
            bool endOfRecord = false;
            while (!endOfRecord)
                record.fields.append(field(endOfRecord));
            const bool blank = record.fields.size() == 1 && record.fields.first().trimmed().isEmpty();
            if (!blank)
                visit(record);
        }
    }

private:
    // One field, and whether the record ends after it.
    QStringView field(bool &endOfRecord)
    {
        QStringView value = m_at < m_text.size() && m_text[m_at] == u'"' ? quoted() : QStringView();
        const qsizetype start = m_at;
        while (m_at < m_text.size()) {
            const QChar c = m_text[m_at];
            if (c == m_separator) {
                if (value.isNull())
                    value = m_text.sliced(start, m_at - start);
                ++m_at;
                return value;
            }
            if (c == u'\n' || c == u'\r') {
                if (value.isNull())
                    value = m_text.sliced(start, m_at - start);
                m_at += c == u'\r' && m_at + 1 < m_text.size() && m_text[m_at + 1] == u'\n' ? 2 : 1;
                ++m_line;
                endOfRecord = true;
                return value;
            }
            ++m_at;
        }
        endOfRecord = true;
        return value.isNull() ? m_text.sliced(start) : value;
    }

    // A field in quotes, from the opening quote; what follows the closing quote
    // up to the separator is dropped.
    QStringView quoted()
    {
        const qsizetype start = ++m_at;
        bool doubled = false;
        while (m_at < m_text.size()) {
            const QChar c = m_text[m_at];
            if (c == u'"' && m_at + 1 < m_text.size() && m_text[m_at + 1] == u'"') {
                doubled = true;
                m_at += 2;
                continue;
            }
            if (c == u'"')
                break;
            if (c == u'\n')
                ++m_line;
            ++m_at;
        }
        const QStringView inside = m_text.sliced(start, m_at - start);
        m_at = qMin(m_at + 1, m_text.size());
        if (!doubled)
            return inside.isNull() ? QStringView(u"") : inside;
        m_unquoted.push_back(inside.toString().replace(QStringLiteral("\"\""), QStringLiteral("\"")));
        return m_unquoted.back();
    }

    QStringView m_text;
    QChar m_separator;
    std::deque<QString> m_unquoted; // fields of the current record with their quotes undone
    qsizetype m_at = 0;
    int m_line = 1;
};

} // namespace

void readCsvRecords(QStringView text, QChar separator, const std::function<void(const CsvRecord &)> &visit)
{
    Scanner(text, separator).run(visit);
}
