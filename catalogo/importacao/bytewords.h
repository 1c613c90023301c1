#pragma once

#include <QtEndian>
#include <QtGlobal>

#include <bit>

// Looks at text eight bytes at a time, for the few bytes that matter in it
// (a separator, a byte beyond ASCII, a control character): a word where none
// is goes at once.
namespace ByteWords {

constexpr qsizetype Size = 8;
constexpr quint64 Ones = 0x0101010101010101;
constexpr quint64 Highs = 0x8080808080808080;

// The first byte in the lowest bits, as a little-endian processor has it.
inline quint64 at(const char *bytes)
{
    return qFromLittleEndian<quint64>(bytes);
}

inline quint64 repeated(unsigned char byte)
{
    return Ones * byte;
}

// The highest bit of each byte of the word that is `byte`, and no other.
inline quint64 bytesEqual(quint64 word, unsigned char byte)
{
    constexpr quint64 lows = ~Highs;
    const quint64 zeros = word ^ repeated(byte);
    return ~(((zeros & lows) + lows) | zeros | lows);
}

// Which byte of the word is the first that a mask of highest bits (as
// bytesEqual gives, not zero) marks.
inline int firstMarked(quint64 highBits)
{
    return std::countr_zero(highBits) / 8;
}

// How many bytes a mask of highest bits (as bytesEqual gives) marks.
inline int countOf(quint64 highBits)
{
    return static_cast<int>(((highBits >> 7) * Ones) >> 56);
}

// Not zero when some byte of the word is below `limit` (at most 128).
inline quint64 belowIn(quint64 word, unsigned char limit)
{
    return (word - repeated(limit)) & ~word & Highs;
}

} // namespace ByteWords
