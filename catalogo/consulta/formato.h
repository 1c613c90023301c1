#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringView>

// Product codes and prices as the terminals and the catalogue write them.

// The longest product code: the terminal's field takes 14 digits.
constexpr int MaxCodeDigits = 14;

// A code as the catalogue keeps it: decimal digits without leading zeros ("0"
// for zero). Empty when the text is not decimal digits, or more than 14 of
// them after the zeros in front (an export may pad a code to 18 digits).
QString normalizedCode(QStringView text);
// The same of a code's bytes (as an export's UTF-8 has them): a view of
// the digits in them.
QByteArrayView normalizedCode(QByteArrayView text);

// The same code with every number of leading zeros up to 14 digits, so that a
// code stored with zeros in front is found too ("123", "0123", ...).
QStringList codeSpellings(const QString &normalized);

// The largest price the 20-column price line shows whole: "R$ 99.999.999.999,99".
constexpr qint64 MaxPriceCents = 9'999'999'999'999;

// A day as a person or an export writes it: "31/12/2026" or "2026-12-31".
// Invalid for anything else.
QDate dayFromText(QStringView text);

// Brazilian format: "R$ 1.234,56", thousands dot, decimal comma, two decimals.
QString formattedPrice(qint64 cents);
