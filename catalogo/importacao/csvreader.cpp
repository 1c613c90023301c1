#include "catalogo/importacao/csvreader.h"

#include "base/windows1252.h"
#include "catalogo/importacao/bytewords.h"
#include "catalogo/importacao/utf8text.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <deque>
#include <utility>

namespace {

// Whether the bytes hold a well-formed UTF-8 sequence of two bytes or more.
bool hasUtf8Sequence(QByteArrayView bytes)
{
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        const int continuations = lead >= 0xC2 && lead <= 0xDF   ? 1
                                  : lead >= 0xE0 && lead <= 0xEF ? 2
                                  : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                                 : 0;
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

void CsvEncoding::look(QByteArrayView block)
{
    if (m_start.size() < 3)
        m_start += block.first(std::min<qsizetype>(3 - m_start.size(), block.size()));
    if (std::all_of(block.cbegin(), block.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        m_tail.clear();
        return; // plain ASCII: UTF-8 and Windows-1252 alike
    }
    // A sequence cut in two by the blocks is seen whole: the decoder keeps
    // its state, and the bytes before the block are looked at with it.
    m_scratch.resize(m_utf8.requiredSpace(block.size()));
    m_utf8.appendToBuffer(m_scratch.data(), block);
    const QByteArray edge = m_tail + block.first(std::min<qsizetype>(3, block.size())).toByteArray();
    m_sequence = m_sequence || hasUtf8Sequence(edge) || hasUtf8Sequence(block);
    m_tail = block.last(std::min<qsizetype>(3, block.size())).toByteArray();
}

bool CsvEncoding::decided() const
{
    return m_sequence || (m_start.size() >= 3 && markBytes() > 0);
}

CsvEncoding::Kind CsvEncoding::kind() const
{
    // A spreadsheet's "Unicode text": UTF-16 behind its byte order mark.
    if (m_start.startsWith("\xFF\xFE"))
        return Kind::Utf16LE;
    if (m_start.startsWith("\xFE\xFF"))
        return Kind::Utf16BE;
    return !m_utf8.hasError() || markBytes() > 0 || m_sequence ? Kind::Utf8 : Kind::Windows1252;
}

int CsvEncoding::markBytes() const
{
    if (m_start.startsWith("\xFF\xFE") || m_start.startsWith("\xFE\xFF"))
        return 2;
    return m_start.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

CsvDecoder::CsvDecoder(const CsvEncoding &encoding) : m_kind(encoding.kind()), m_skip(encoding.markBytes())
{ }

void CsvDecoder::decodeInto(QByteArrayView block, QByteArray &text)
{
    const qsizetype skipped = std::min<qsizetype>(m_skip, block.size());
    block = block.sliced(skipped);
    m_skip -= static_cast<int>(skipped);
    if (m_kind == CsvEncoding::Kind::Windows1252) {
        fromWindows1252(block, m_scratch);
        text += m_scratch.toUtf8();
    } else if (m_kind != CsvEncoding::Kind::Utf8) {
        appendUtf16(block, text);
    } else {
        text += block; // as it is: a byte that is not UTF-8 is found in its field
    }
}

void CsvDecoder::finishInto(QByteArray &text)
{
    if (m_highHalf)
        appendUtf8(text, *std::exchange(m_highHalf, std::nullopt));
}

// UTF-16's code units, a byte cut off by the block kept for the next, and
// a pair's first half until its second comes: a lone half of a surrogate pair
// (half an emoji) stays where it was written, for its own line to be refused,
// where a decoder would put something in the text after it.
void CsvDecoder::appendUtf16(QByteArrayView block, QByteArray &text)
{
    const bool bigEndian = m_kind == CsvEncoding::Kind::Utf16BE;
    for (const char byte : block) {
        if (!m_oddByte) {
            m_oddByte = static_cast<unsigned char>(byte);
            continue;
        }
        const unsigned first = *std::exchange(m_oddByte, std::nullopt), second = static_cast<unsigned char>(byte);
        const auto unit = static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
        if (m_highHalf && QChar::isLowSurrogate(unit)) {
            appendUtf8(text, QChar::surrogateToUcs4(*std::exchange(m_highHalf, std::nullopt), unit));
            continue;
        }
        finishInto(text);
        if (QChar::isHighSurrogate(unit))
            m_highHalf = unit;
        else
            appendUtf8(text, unit);
    }
}

QByteArray decodeCsvText(const QByteArray &bytes)
{
    CsvEncoding encoding;
    encoding.look(bytes);
    CsvDecoder decoder(encoding);
    QByteArray text;
    decoder.decodeInto(bytes, text);
    decoder.finishInto(text);
    return text;
}

char detectSeparator(QByteArrayView text)
{
    bool quoted = false;
    bool comma = false, tab = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted && c == ';')
            return ';';
        else if (!quoted && c == ',')
            comma = true;
        else if (!quoted && c == '\t')
            tab = true;
    }
    return tab ? '\t' : comma ? ',' : ';';
}

namespace {

// Reads records field by field, keeping views into the text.
class Scanner
{
public:
    Scanner(QByteArrayView text, char separator, int firstLine)
        : m_text(text),
          m_separator(separator),
          m_line(firstLine)
    { }

    // Visits the records; with `wholeOnly`, stops before one the text cuts
    // short. Returns where it stopped.
    qsizetype run(const std::function<void(const CsvRecord &)> &visit, bool wholeOnly)
    {
        CsvRecord record;
        while (m_at < m_text.size()) {
            const qsizetype start = m_at;
            record.line = m_line;
            record.fields.clear();
            record.problem.clear();
            if (!m_unquoted.empty())
                m_unquoted.clear();
            bool endOfRecord = false;
            while (!endOfRecord)
                record.fields.append(field(endOfRecord, record.problem));
            if (wholeOnly && m_cutShort) {
                m_at = start;
                m_line = record.line;
                break;
            }
            const bool blank = record.fields.size() == 1 && trimmedText(record.fields.first()).isEmpty();
            if (!blank)
                visit(record);
        }
        return m_at;
    }
    int line() const { return m_line; }

private:
    // One field, and whether the record ends after it; what is wrong with its
    // form goes to `problem`.
    QByteArrayView field(bool &endOfRecord, QString &problem)
    {
        const bool inQuotes = m_at < m_text.size() && m_text[m_at] == '"';
        const QByteArrayView value = inQuotes ? quoted() : QByteArrayView();
        const qsizetype start = m_at;
        m_at = fieldEnd(start);
        const QByteArrayView rest = m_text.sliced(start, m_at - start);
        if (inQuotes && !trimmedText(rest).isEmpty() && problem.isEmpty())
            problem = QCoreApplication::translate("Importer", "texto depois das aspas que fecham o campo %1: \"%2\"")
                          .arg(value.isEmpty() ? QStringLiteral("vazio") : QString::fromUtf8(value),
                               QString::fromUtf8(trimmedText(rest)));
        endOfRecord = m_at >= m_text.size() || m_text[m_at] != m_separator;
        // Ended by the text rather than a line break, or by a CR the text's
        // end may have cut from its LF.
        m_cutShort = endOfRecord && (m_at >= m_text.size() || (m_text[m_at] == '\r' && m_at + 1 == m_text.size()));
        if (m_at < m_text.size()) {
            const bool crlf = m_text[m_at] == '\r' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '\n';
            m_at += crlf ? 2 : 1;
            m_line += endOfRecord ? 1 : 0;
        }
        return inQuotes ? value : rest;
    }

    // Where the field that starts at `from` ends: at a separator, a line
    // break, or the text's end.
    qsizetype fieldEnd(qsizetype from) const
    {
        const char *const text = m_text.data(), separator = m_separator;
        const qsizetype size = m_text.size();
        qsizetype at = from;
        while (size - at >= ByteWords::Size) {
            const quint64 word = ByteWords::at(text + at);
            const quint64 ends = ByteWords::bytesEqual(word, separator) | ByteWords::bytesEqual(word, '\n')
                                 | ByteWords::bytesEqual(word, '\r');
            if (ends)
                return at + ByteWords::firstMarked(ends);
            at += ByteWords::Size;
        }
        while (at < size && text[at] != separator && text[at] != '\n' && text[at] != '\r')
            ++at;
        return at;
    }

    // A field in quotes, from the opening quote to just past the closing one.
    QByteArrayView quoted()
    {
        const qsizetype start = ++m_at;
        bool doubled = false;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == '"' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '"') {
                doubled = true;
                m_at += 2;
                continue;
            }
            if (c == '"')
                break;
            if (c == '\n')
                ++m_line;
            ++m_at;
        }
        const QByteArrayView inside = m_text.sliced(start, m_at - start);
        m_at = qMin(m_at + 1, m_text.size());
        if (!doubled)
            return inside.isNull() ? QByteArrayView("") : inside;
        m_unquoted.push_back(inside.toByteArray().replace("\"\"", "\""));
        return m_unquoted.back();
    }

    QByteArrayView m_text;
    char m_separator;
    std::deque<QByteArray> m_unquoted; // fields of the current record with their quotes undone
    qsizetype m_at = 0;
    int m_line;
    bool m_cutShort = false; // the last record ended with the text
};

} // namespace

int readCsvRecords(QByteArrayView text, char separator, const std::function<void(const CsvRecord &)> &visit,
                   int firstLine)
{
    Scanner scanner(text, separator, firstLine);
    scanner.run(visit, false);
    return scanner.line();
}

qsizetype readWholeCsvRecords(QByteArrayView text, char separator, const std::function<void(const CsvRecord &)> &visit,
                              int &line)
{
    Scanner scanner(text, separator, line);
    const qsizetype read = scanner.run(visit, true);
    line = scanner.line();
    return read;
}
