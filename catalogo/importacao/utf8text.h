#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The importer's text is UTF-8 bytes, looked at where they lie. What came as
// UTF-16 with half of a surrogate pair keeps that half as the three bytes
// UTF-8's form would give it, for its line to be refused naming it.

// Stands for a byte that is not UTF-8.
constexpr char32_t NotUtf8 = 0xFFFD;

// Appends the character (or a lone half of a surrogate pair) as UTF-8.
void appendUtf8(QByteArray &text, char32_t character);

// Without the blanks at its ends (as QString::trimmed has them).
QByteArrayView trimmedText(QByteArrayView text);

// The first thing that stands for no character: NotUtf8 for a byte that is
// not UTF-8, or half of a surrogate pair.
std::optional<char32_t> unreadableIn(QByteArrayView text);

// What one look at a text finds: the first thing unreadable in it, as
// unreadableIn (and then nothing more), and else the first control character
// (a tab, a line break, an escape, a NUL..., which would reach a terminal as a
// command rather than as text) and how long it is, read as UTF-16, with its
// blanks at the ends gone and each run of blanks inside made one, as
// QString::simplified makes it.
struct TextScan
{
    std::optional<char32_t> unreadable;
    std::optional<char32_t> control;
    qsizetype simplifiedLength = 0;
};
TextScan scanText(QByteArrayView text);
