#pragma once

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

#include <functional>

// Reads what store systems export as CSV: UTF-8 (with or without a byte order
// mark), UTF-16 with its byte order mark, or else Windows-1252; ';', a tab or
// ',' between fields (the first of them the first line uses outside quotes);
// CRLF or LF line ends; fields
// in double quotes may hold separators, line breaks and doubled quotes.
struct CsvRecord
{
    int line = 0; // where the record starts, counting from 1
    QVarLengthArray<QStringView, 4> fields; // valid while the record is visited
    QString problem; // what is wrong with its form (text after a closing quote), or empty
};

// Stands in a decoded text for each byte that was not UTF-8.
constexpr QChar NotUtf8 = QChar::ReplacementCharacter;

// The text of the file: UTF-16 when it starts with UTF-16's byte order mark;
// UTF-8 when it has UTF-8's byte order mark or any UTF-8
// sequence beyond ASCII (a byte that is not UTF-8 then becomes NotUtf8, for
// its line to be refused), Windows-1252 when nothing in it is UTF-8.
QString decodeCsvText(const QByteArray &bytes);

QChar detectSeparator(QStringView text);

// Visits every non-empty record, in order, without keeping any: an export of
// a million products is read in one pass over its text.
void readCsvRecords(QStringView text, QChar separator, const std::function<void(const CsvRecord &)> &visit);
