#include "catalogo/importacao/utf8text.h"

#include "catalogo/importacao/bytewords.h"

#include <QChar>

#include <array>

namespace {

using Byte = unsigned char;

const Byte *firstByte(QByteArrayView text)
{
    return reinterpret_cast<const Byte *>(text.data());
}

struct Decoded
{
    char32_t value = NotUtf8;
    int size = 0; // 0: no UTF-8 sequence starts here
};

// The character of two bytes or more whose sequence starts at `at`, before
// `end`: a well-formed one, shortest and within Unicode's range (the halves
// of surrogate pairs among them).
Decoded decodeLongerSequence(const Byte *at, const Byte *end);

// Most are of two bytes, as accented letters are: read here, the rest there.
inline Decoded decodeSequence(const Byte *at, const Byte *end)
{
    if (at[0] >= 0xC2 && at[0] <= 0xDF && end - at >= 2 && (at[1] & 0xC0) == 0x80)
        return {char32_t(at[0] & 0x1F) << 6 | (at[1] & 0x3F), 2};
    return decodeLongerSequence(at, end);
}

Decoded decodeLongerSequence(const Byte *at, const Byte *end)
{
    const unsigned lead = *at;
    const int more = lead >= 0xC2 && lead <= 0xDF   ? 1
                     : lead >= 0xE0 && lead <= 0xEF ? 2
                     : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                    : 0;
    if (more == 0 || end - at <= more)
        return {};
    char32_t value = lead & (0x3F >> more);
    for (int i = 1; i <= more; ++i) {
        if ((at[i] & 0xC0) != 0x80)
            return {};
        value = value << 6 | (at[i] & 0x3F);
    }
    constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (value < least[more] || value > 0x10FFFF)
        return {};
    return {value, more + 1};
}

// The same of any character; most are ASCII, read at once.
inline Decoded decodeAt(const Byte *at, const Byte *end)
{
    return *at < 0x80 ? Decoded{*at, 1} : decodeSequence(at, end);
}

bool isBlank(char32_t character)
{
    return QChar::isSpace(character);
}

// Below U+1680 only these are blanks beyond ASCII: accented letters are
// told from them without asking Qt.
bool mayBeBlank(char32_t character)
{
    return character == 0x85 || character == 0xA0 || character >= 0x1680;
}

bool isSurrogate(char32_t character)
{
    return character >= 0xD800 && character <= 0xDFFF;
}

// Where the character that ends just before `end` starts, after `start`.
const Byte *lastCharacter(const Byte *start, const Byte *end)
{
    const Byte *at = end - 1;
    while (at > start && end - at < 4 && (*at & 0xC0) == 0x80)
        --at;
    return at;
}

} // namespace

void appendUtf8(QByteArray &text, char32_t character)
{
    if (character < 0x80) {
        text += static_cast<char>(character);
    } else if (character < 0x800) {
        text += static_cast<char>(0xC0 | character >> 6);
        text += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        text += static_cast<char>(0xE0 | character >> 12);
        text += static_cast<char>(0x80 | (character >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | character >> 18);
        text += static_cast<char>(0x80 | (character >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (character >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (character & 0x3F));
    }
}

QByteArrayView trimmedText(QByteArrayView text)
{
    const Byte *start = firstByte(text), *end = start + text.size();
    if (start < end && *start < 0x80 && end[-1] < 0x80 && !isBlank(*start) && !isBlank(end[-1]))
        return text; // most fields: no blank at either end
    while (start < end) {
        const Decoded first = decodeAt(start, end);
        if (first.size == 0 || !isBlank(first.value))
            break;
        start += first.size;
    }
    while (end > start) {
        const Byte *at = lastCharacter(start, end);
        const Decoded last = decodeAt(at, end);
        if (last.size != end - at || !isBlank(last.value))
            break;
        end = at;
    }
    return {reinterpret_cast<const char *>(start), end - start};
}

std::optional<char32_t> unreadableIn(QByteArrayView text)
{
    if (text.isValidUtf8()) // Qt's look, which most fields pass
        return std::nullopt;
    for (const Byte *at = firstByte(text), *end = at + text.size(); at < end;) {
        const Decoded character = decodeAt(at, end);
        if (character.size == 0)
            return NotUtf8;
        if (isSurrogate(character.value))
            return character.value;
        at += character.size;
    }
    return std::nullopt;
}

namespace {

// What a byte below 0x80 is, for scanText.
enum AsciiKind : Byte { Plain = 0, Blank = 1, Control = 2, BlankControl = Blank | Control };

constexpr std::array<Byte, 0x80> asciiKinds = [] {
    std::array<Byte, 0x80> kinds{};
    for (unsigned byte = 0; byte < 0x20; ++byte)
        kinds[byte] = Control;
    for (const unsigned byte : {'\t', '\n', '\v', '\f', '\r'})
        kinds[byte] = BlankControl;
    kinds[' '] = Blank;
    kinds[0x7F] = Control;
    return kinds;
}();

// What a text's width on the display is made of, so far.
struct Width
{
    qsizetype units = 0;     // UTF-16's, of what is not blank
    qsizetype blankRuns = 0; // each a blank once simplified
    bool afterBlank = true;  // at the start: leading blanks do not count

    void add(int kind, int size)
    {
        if (kind & Blank) {
            blankRuns += afterBlank ? 0 : 1;
            afterBlank = true;
        } else {
            units += size;
            afterBlank = false;
        }
    }
    // A blank at the end is gone.
    qsizetype simplified() const { return units + blankRuns - (afterBlank && blankRuns > 0 ? 1 : 0); }
};

// Eight bytes of the plainest text at once, without a branch a character:
// ASCII letters and blanks ' ', and letters of two bytes (as accented ones
// are) with both bytes in the word. False, and nothing counted, for any
// other word (a control character, a blank beyond ASCII, a character of three
// bytes or more, one cut by the word's ends, a byte that is not UTF-8).
bool addPlainWord(quint64 word, Width &width)
{
    using namespace ByteWords;
    if (belowIn(word, 0x20) | bytesEqual(word, 0x7F))
        return false;
    quint64 continuations = 0;
    if (word & Highs) {
        const quint64 leadBits = word & repeated(0xE0);
        if (bytesEqual(leadBits, 0xE0) | bytesEqual(word, 0xC0) | bytesEqual(word, 0xC1) | bytesEqual(word, 0xC2))
            return false;
        const quint64 leads = bytesEqual(leadBits, 0xC0);
        continuations = bytesEqual(word & repeated(0xC0), 0x80);
        if (continuations != leads << 8 || leads >> 56) // each lead's second byte right after it, in the word
            return false;
    }
    const quint64 blanks = bytesEqual(word, ' ');
    const quint64 before = blanks << 8 | (width.afterBlank ? 0x80 : 0); // whether the byte before each is blank
    width.units += Size - countOf(continuations) - countOf(blanks);
    width.blankRuns += countOf(blanks & ~before);
    width.afterBlank = blanks >> 63;
    return true;
}

} // namespace

TextScan scanText(QByteArrayView text)
{
    TextScan scan;
    Width width;
    for (const Byte *at = firstByte(text), *end = at + text.size(); at < end;) {
        if (end - at >= ByteWords::Size && addPlainWord(ByteWords::at(reinterpret_cast<const char *>(at)), width)) {
            at += ByteWords::Size;
            continue;
        }
        char32_t character = *at;
        int kind = Plain, size = 1;
        if (character < 0x80) {
            kind = asciiKinds[character];
            ++at;
        } else {
            const Decoded sequence = decodeSequence(at, end);
            if (sequence.size == 0 || isSurrogate(sequence.value)) {
                scan.unreadable = sequence.value;
                return scan;
            }
            at += sequence.size;
            character = sequence.value;
            kind = (mayBeBlank(character) && isBlank(character) ? Blank : Plain)
                   | (character <= 0x9F ? Control : Plain);
            size = character < 0x10000 ? 1 : 2;
        }
        if ((kind & Control) && !scan.control)
            scan.control = character;
        width.add(kind, size);
    }
    scan.simplifiedLength = width.simplified();
    return scan;
}
