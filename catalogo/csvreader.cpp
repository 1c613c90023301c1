/*
 * Turns the bytes of a CSV export into text and walks that text record by record. decodeCsvText
 * picks the encoding, detectSeparator looks at the first line, and readCsvRecords runs a Scanner
 * over the text with the separator it is given. The Scanner copies a field only to undo doubled
 * quotes; its other views point into the caller's text, which must outlive the visit.
 */
#include "csvreader.h"

#include "base/windows1252.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <deque>

namespace {

// Whether the bytes hold a well-formed UTF-8 sequence of two bytes or more.
bool hasUtf8Sequence(QByteArrayView bytes)
{
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        const int continuations = lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2
                                  : lead >= 0xF0 && lead <= 0xF4                                ? 3
                                                                                                : 0;
        // A sequence cut off by the end of the bytes does not count. Nor does a Windows-1252 "é"
        // before a separator: E9 asks for two continuation bytes, and ';' (3B) is not one.
        if (continuations == 0 || at + continuations >= bytes.size())
            continue;
        bool whole = true;
        for (int i = 1; i <= continuations; ++i)
            whole = whole && (static_cast<unsigned char>(bytes[at + i]) & 0xC0) == 0x80;
        if (whole)
            return true;
    }
    return false;
}

} // namespace

QString decodeCsvText(const QByteArray &bytes)
{
    // A spreadsheet's "Unicode text": UTF-16 behind its byte order mark.
    for (const auto &[mark, encoding] : {std::pair{"\xFF\xFE", QStringConverter::Utf16LE},
                                         std::pair{"\xFE\xFF", QStringConverter::Utf16BE}}) {
        if (bytes.startsWith(mark)) {
            // Stateless because the whole file comes in one call: a sequence left incomplete at
            // the end is an error, not something kept for a next call.
            QStringDecoder utf16(encoding, QStringDecoder::Flag::Stateless);
            return utf16.decode(QByteArrayView(bytes).sliced(2));
        }
    }
    QByteArrayView content(bytes);
    const bool bom = content.startsWith("\xEF\xBB\xBF");
    if (bom)
        content = content.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(content);
    // The bytes are searched only when decoding failed without a mark. "caf" with a lone E9 goes
    // on to Windows-1252; the same byte in a file that also has C3 A9 stays a replacement
    // character.
    if (!utf8.hasError() || bom || hasUtf8Sequence(content))
        return text;
    return fromWindows1252(content);
}

QChar detectSeparator(QStringView text)
{
    bool quoted = false;
    bool comma = false, tab = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u';')
            return u';';
        else if (!quoted && c == u',')
            comma = true;
        else if (!quoted && c == u'\t')
            tab = true;
    }
    // Reached only when no ';' stood outside quotes, since that returns at once: "a,b;c" gives
    // ';'. A tab wins over a comma wherever they stand, and a line with none of them, or an empty
    // text, gives ';'.
    return tab ? u'\t' : comma ? u',' : u';';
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
            // Taken before the fields are read, as a line break inside quotes moves m_line on.
            record.line = m_line;
            record.fields.clear();
            record.problem.clear();
            m_unquoted.clear();
            bool endOfRecord = false;
            while (!endOfRecord)
                record.fields.append(field(endOfRecord, record.problem));
            // A line of separators alone has two fields or more, so it is still visited.
            const bool blank = record.fields.size() == 1 && record.fields.first().trimmed().isEmpty();
            if (!blank)
                visit(record);
        }
    }

private:
    // One field, and whether the record ends after it; what is wrong with its
    // form goes to `problem`.
    QStringView field(bool &endOfRecord, QString &problem)
    {
        const bool inQuotes = m_at < m_text.size() && m_text[m_at] == u'"';
        const QStringView value = inQuotes ? quoted() : QStringView();
        // Read after quoted() has moved m_at: for `"ab" x;` the rest is ` x`, while for an
        // unquoted field it is the whole field.
        const qsizetype start = m_at;
        while (m_at < m_text.size() && m_text[m_at] != m_separator && m_text[m_at] != u'\n' && m_text[m_at] != u'\r')
            ++m_at;
        const QStringView rest = m_text.sliced(start, m_at - start);
        if (inQuotes && !rest.trimmed().isEmpty() && problem.isEmpty())
            problem = QCoreApplication::translate("Importer", "texto depois das aspas que fecham o campo %1: \"%2\"")
                          .arg(value.isEmpty() ? QStringLiteral("vazio") : value.toString(), rest.trimmed());
        // A separator at the very end leaves the record open, so "a;" yields "a" and then an empty
        // field.
        endOfRecord = m_at >= m_text.size() || m_text[m_at] != m_separator;
        if (m_at < m_text.size()) {
            const bool crlf = m_text[m_at] == u'\r' && m_at + 1 < m_text.size() && m_text[m_at + 1] == u'\n';
            m_at += crlf ? 2 : 1;
            m_line += endOfRecord ? 1 : 0;
        }
        return inQuotes ? value : rest;
    }

    // A field in quotes, from the opening quote to just past the closing one.
    QStringView quoted()
    {
        const qsizetype start = ++m_at;
        bool doubled = false;
        while (m_at < m_text.size()) {
            const QChar c = m_text[m_at];
            // The pair is tested before the lone quote, or its first half would close the field.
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
        // A quote left open takes the rest of the text as its field; the bound keeps m_at from
        // passing the end.
        m_at = qMin(m_at + 1, m_text.size());
        if (!doubled)
            return inside.isNull() ? QStringView(u"") : inside;
        // `a ""b""` becomes `a "b"` in a string of its own. A deque leaves its earlier strings in
        // place as it grows, so views already in the record stay good until run() clears it.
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
