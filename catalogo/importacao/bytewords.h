#pragma once

#include <QtGlobal>

#include <cstring>

// Looks at text eight bytes at a time, for the few bytes that matter in it
// (a separator, a byte beyond ASCII, a control character): a word where none
// is skips at once, and only a word that may hold one is looked at byte by
// byte.
namespace ByteWords {

constexpr qsizetype Size = 8;
constexpr quint64 Ones = 0x0101010101010101;
constexpr quint64 Highs = 0x8080808080808080;

inline quint64 at(const char *bytes)
{
    quint64 word;
    std::memcpy(&word, bytes, Size);
    return word;
}

inline quint64 repeated(unsigned char byte)
{
    return Ones * byte;
}

// Not zero when some byte of the word is zero.
inline quint64 zeroIn(quint64 word)
{
    return (word - Ones) & ~word & Highs;
}

// Not zero when some byte of the word is `byte`.
inline quint64 byteIn(quint64 word, unsigned char byte)
{
    return zeroIn(word ^ repeated(byte));
}

// Not zero when some byte of the word is below `limit` (at most 128).
inline quint64 belowIn(quint64 word, unsigned char limit)
{
    return (word - repeated(limit)) & ~word & Highs;
}

} // namespace ByteWords
