/*
 * Converts text through one 32-entry table, read by index to decode and searched by value to
 * encode, so the two directions cannot disagree. The versions that fill a given buffer do the
 * work; the returning ones hand them an empty one.
 */
#include "windows1252.h"

#include <array>

namespace {

// Entry i belongs to byte 0x80 + i, so order and length must stay: the euro sign, entry 0, is byte
// 0x80.
constexpr std::array<char16_t, 32> highControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t decodeByte(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return highControlRange[byte - 0x80];
    return byte;
}

char encodeUnit(char16_t unit)
{
    for (std::size_t i = 0; i < highControlRange.size(); ++i) {
        if (highControlRange[i] == unit)
            return static_cast<char>(0x80 + i);
    }
    // U+0080 has no entry in the table and becomes '?', while U+0081 was already matched at index
    // 1.
    const bool latin1OutsideC1 = unit <= 0xFF && (unit < 0x80 || unit > 0x9F);
    return latin1OutsideC1 ? static_cast<char>(unit) : '?';
}

} // namespace

void toWindows1252(QStringView text, QByteArray &bytes)
{
    bytes.resize(text.size());
    qsizetype out = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        // A character beyond the 16-bit range is one character, so one '?'.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        bytes[out++] = encodeUnit(unit.unicode());
    }
    // U+1F600 takes two units but writes one '?', so the size set at the start is only an upper
    // bound.
    bytes.resize(out);
}

void fromWindows1252(QByteArrayView bytes, QString &text)
{
    text.resize(bytes.size());
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(decodeByte(static_cast<unsigned char>(bytes[i])));
}

QByteArray toWindows1252(QStringView text)
{
    QByteArray bytes;
    toWindows1252(text, bytes);
    return bytes;
}

QString fromWindows1252(QByteArrayView bytes)
{
    QString text;
    fromWindows1252(bytes, text);
    return text;
}
