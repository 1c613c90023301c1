#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <functional>
#include <optional>

// Reads what store systems export as CSV: UTF-8 (with or without a byte order
// mark), UTF-16 with its byte order mark, or else Windows-1252; ';', a tab or
// ',' between fields (the first of them the first line uses outside quotes);
// CRLF or LF line ends; fields
// in double quotes may hold separators, line breaks and doubled quotes. The
// text is read as UTF-8 bytes, whatever the export's own encoding was.
struct CsvRecord
{
    int line = 0;                              // where the record starts, counting from 1
    QVarLengthArray<QByteArrayView, 4> fields; // UTF-8, valid while the record is visited
    QString problem;                           // what is wrong with its form (text after a closing quote), or empty
};

// How an export's bytes are text: UTF-16 when it starts with UTF-16's byte
// order mark; UTF-8 when it has UTF-8's byte order mark or any UTF-8 sequence
// beyond ASCII (a byte that is not UTF-8 then stays, for its line to be
// refused), Windows-1252 when nothing in it is UTF-8. Told from the bytes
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

// Turns an export into UTF-8 a block at a time, as its CsvEncoding says.
class CsvDecoder
{
public:
    explicit CsvDecoder(const CsvEncoding &encoding);
    // Appends the text of the next block to `text`; the first block's byte
    // order mark is dropped.
    void decodeInto(QByteArrayView block, QByteArray &text);
    // Appends what the last block left waiting (half of a surrogate pair).
    void finishInto(QByteArray &text);

private:
    void appendUtf16(QByteArrayView block, QByteArray &text);

    CsvEncoding::Kind m_kind;
    int m_skip;
    std::optional<unsigned> m_oddByte;  // UTF-16's first byte of a code unit cut by the block
    std::optional<char16_t> m_highHalf; // UTF-16's first half of a pair, waiting for its second
    QString m_scratch;                  // Windows-1252's characters, on their way to UTF-8
};

// The text of a whole file, as above.
QByteArray decodeCsvText(const QByteArray &bytes);

char detectSeparator(QByteArrayView text);

// Visits every non-empty record, in order, without keeping any: an export of
// a million products is read in one pass over its text. Lines count from
// `firstLine`; returns the number of the line after the text.
int readCsvRecords(QByteArrayView text, char separator, const std::function<void(const CsvRecord &)> &visit,
                   int firstLine = 1);

// The same over a text read a block at a time: visits the records that end
// in it (at a line break: LF, CRLF, or a CR that something other than LF
// follows) and returns where the first one that does not starts, for the
// next block to carry on from; `line` is that record's line, and moves on.
// A record cut by the block (in quotes, or a CR that may be CRLF's) waits,
// however the blocks fall.
qsizetype readWholeCsvRecords(QByteArrayView text, char separator, const std::function<void(const CsvRecord &)> &visit,
                              int &line);
