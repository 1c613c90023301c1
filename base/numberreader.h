#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

// Lenient reading of a number at the start of a text, as the control window reads
// its port and timeout boxes:
// - blanks, tabs and line feeds anywhere in the text are ignored;
// - "&H" starts a hexadecimal number: up to four digits are a 16-bit two's
//   complement value (8000-FFFF read as -32768 to -1), five to eight digits a
//   32-bit one;
// - otherwise an optional sign, digits, at most one '.' and an optional exponent
//   "E" with an optionally signed integer;
// - reading stops at the first character that cannot continue the number, and a
//   text that does not begin with one reads as 0.
double readNumber(QStringView text);

// Reads a port box: the text as hexadecimal digits, as if "&H" stood before it.
double readPortNumber(QStringView text);

// Rounds half to even; empty when the result does not fit a 16-bit signed integer.
std::optional<qint16> roundToInt16(double value);
