// The importer's looks at UTF-8 bytes say what Qt's own text says of the same
// characters: trimmed, simplified, its control characters, and what no
// character stands for.
#include "catalogo/importacao/utf8text.h"

#include <QRandomGenerator>
#include <QString>
#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(std::optional<char32_t>)

namespace {

std::optional<char32_t> firstControl(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return c.unicode();
    }
    return std::nullopt;
}

// Characters of every kind the looks tell apart: the plain ones most texts
// are made of (letters, accented or not, and blanks), and then blanks beyond
// ASCII, controls (some of them blanks too), and characters of three and
// four bytes.
const char32_t plain[] = {'a', 'Z', '7', ';', ' ', ' ', u'é', u'Ç', u'ã', u'ß', 0x00C0, 0x07FF};
const char32_t others[] = {'\t',   '\n',   '\r',   0x1B,   0x7F,   0x0080, 0x0085, 0x009F, 0x00A0, 0x00A9,  0x1680,
                           0x2003, 0x200B, 0x2028, 0x3000, 0x20AC, 0xFFFD, 0xFEFF, 0x0800, 0x1F600, 0x10FFFF};

char32_t anyCharacter(QRandomGenerator &random)
{
    if (random.bounded(8) > 0)
        return plain[random.bounded(int(std::size(plain)))];
    return others[random.bounded(int(std::size(others)))];
}

} // namespace

class TestUtf8Text : public QObject
{
    Q_OBJECT

private slots:
    void readableTextIsSeenAsQtSeesIt();
    void unreadableBytesAreNamed_data();
    void unreadableBytesAreNamed();
};

// Random texts of those characters, of every length up to five words of
// bytes, each looked at as bytes and as Qt's text.
void TestUtf8Text::readableTextIsSeenAsQtSeesIt()
{
    QRandomGenerator random(20270104);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        QByteArray bytes;
        const int length = random.bounded(40);
        for (int i = 0; i < length; ++i) {
            const char32_t character = anyCharacter(random);
            text += QStringView(QChar::fromUcs4(character));
            appendUtf8(bytes, character);
        }
        QCOMPARE(bytes, text.toUtf8());
        const TextScan scan = scanText(bytes);
        QVERIFY2(!scan.unreadable, bytes.toHex(' ').constData());
        QCOMPARE(scan.control, firstControl(text));
        QCOMPARE(scan.simplifiedLength, text.simplified().size());
        QCOMPARE(trimmedText(bytes).toByteArray(), text.trimmed().toUtf8());
        QCOMPARE(unreadableIn(bytes), std::optional<char32_t>());
    }
}

void TestUtf8Text::unreadableBytesAreNamed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::optional<char32_t>>("unreadable");
    const std::optional<char32_t> notUtf8 = NotUtf8;
    QTest::newRow("a Windows-1252 byte") << QByteArray("Caf\xE9 torrado") << notUtf8;
    QTest::newRow("a sequence cut short at the end") << QByteArray("Caf\xC3") << notUtf8;
    QTest::newRow("a continuation byte alone") << QByteArray("abcdefgh\x80") << notUtf8;
    QTest::newRow("a character written long") << QByteArray("\xC0\xAF") << notUtf8;
    QTest::newRow("beyond Unicode") << QByteArray("\xF4\x90\x80\x80") << notUtf8;
    QTest::newRow("half of a pair, after a word of ASCII")
        << QByteArray("Pao doce \xED\xA0\xBD") << std::optional<char32_t>(0xD83D);
    QTest::newRow("the other half") << QByteArray("\xED\xB8\x80 fim") << std::optional<char32_t>(0xDE00);
    QTest::newRow("a whole emoji") << QByteArray("Pao \xF0\x9F\x98\x80") << std::optional<char32_t>();
}

void TestUtf8Text::unreadableBytesAreNamed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<char32_t>, unreadable);
    QCOMPARE(unreadableIn(bytes), unreadable);
    QCOMPARE(scanText(bytes).unreadable, unreadable);
}

QTEST_APPLESS_MAIN(TestUtf8Text)
#include "tst_utf8text.moc"
