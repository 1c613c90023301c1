#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <functional>
#include <optional>

// Reads what store systems export as CSV: UTF-8 (with or without a byte order
// mark), UTF-16 with its byte order mark, or else Windows-1252; ';', a tab or
// ',' between fields (the first of them the first line uses outside quotes);
// CRLF or LF line ends; fields
// in double quotes may hold separators, line breaks and doubled quotes.
struct CsvRecord
{
    int line = 0;                           // where the record starts, counting from 1
    QVarLengthArray<QStringView, 4> fields; // valid while the record is visited
    QString problem;                        // what is wrong with its form (text after a closing quote), or empty
};

// Stands in a decoded text for each byte that was not UTF-8.
constexpr QChar NotUtf8 = QChar::ReplacementCharacter;

// How an export's bytes are text: UTF-16 when it starts with UTF-16's byte
// order mark; UTF-8 when it has UTF-8's byte order mark or any UTF-8 sequence
// beyond ASCII (a byte that is not UTF-8 then becomes NotUtf8, for its line to
// be refused), Windows-1252 when nothing in it is UTF-8. Told from the bytes
// given a block at a time, from the first on.
class CsvEncoding
{
public:
    enum class Kind { Utf8, Utf16LE, Utf16BE, Windows1252 };

    void look(QByteArrayView block);
    // Whether what follows can no longer change kind(): a byte order mark,
    // or a UTF-8 sequence, was seen.
    bool decided() const;
    Kind kind() const;
    // How many bytes of the start are a byte order mark.
    int markBytes() const;

private:
    QByteArray m_start; // the first bytes, for a byte order mark
    QByteArray m_tail;  // the last bytes of the block before, for a sequence cut in two
    QStringDecoder m_utf8{QStringDecoder::Utf8};
    QString m_scratch; // what the blocks decode to, thrown away
    bool m_sequence = false;
};

// Decodes an export a block at a time, as its CsvEncoding says.
class CsvDecoder
{
public:
    explicit CsvDecoder(const CsvEncoding &encoding);
    // Appends the text of the next block to `text`; the first block's byte
    // order mark is dropped.
    void decodeInto(QByteArrayView block, QString &text);

private:
    void appendUtf16(QByteArrayView block, QString &text);

    CsvEncoding::Kind m_kind;
    int m_skip;
    QStringDecoder m_decoder;          // UTF-8's
    std::optional<unsigned> m_oddByte; // UTF-16's first byte of a code unit cut by the block
};

// The text of a whole file, as above.
QString decodeCsvText(const QByteArray &bytes);

QChar detectSeparator(QStringView text);

// Visits every non-empty record, in order, without keeping any: an export of
// a million products is read in one pass over its text. Lines count from
// `firstLine`; returns the number of the line after the text.
int readCsvRecords(QStringView text, QChar separator, const std::function<void(const CsvRecord &)> &visit,
                   int firstLine = 1);

// Where the whole records end in a text read a block at a time, by the same
// rules as readCsvRecords: a quote opens a quoted field only where a field
// starts (elsewhere, as in TV 42", it is text); a line ends at LF, CRLF or a
// CR alone. Each character is looked at once, however the blocks fall.
class RecordEnds
{
public:
    explicit RecordEnds(QChar separator) : m_separator(separator) { }

    // Just past the last whole record in `text`: what was given before, less
    // what was taken, and more after it. 0 when none ends in it yet.
    qsizetype in(QStringView text);
    // The first `count` characters were taken from the text.
    void taken(qsizetype count)
    {
        m_scanned -= count;
        m_end -= count;
    }

private:
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };

    QChar m_separator;
    State m_state = State::FieldStart;
    qsizetype m_scanned = 0; // where the next look starts
    qsizetype m_end = 0;     // just past the last record end found
};
