#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Reads what store systems export as CSV: UTF-8 (with or without a byte order
// mark) or else Windows-1252; ';' or ',' between fields (whichever the first
// line uses outside quotes, ';' when it has both); CRLF or LF line ends; fields
// in double quotes may hold separators, line breaks and doubled quotes.
struct CsvRecord
{
    int line = 0; // where the record starts, counting from 1
    QStringList fields;
};

// The text of the file, decoded as UTF-8 when it is valid UTF-8, else as
// Windows-1252.
QString decodeCsvText(const QByteArray &bytes);

QChar detectSeparator(QStringView text);

// Every non-empty record, in order.
std::vector<CsvRecord> readCsvRecords(QStringView text, QChar separator);
