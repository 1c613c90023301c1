/*
 * Turns a layout written as 13 letters into a checked ScaleLabelLayout, then uses it to pull an
 * item's code and a price or a weight out of a scanned label. parse() lets through only
 * well-formed letters, so read() can match them one by one against the digits. Values become whole
 * centavos or grams by integer arithmetic alone. For a weight label read() gives no price: the
 * caller gets it from priceForWeight().
 */
#include "catalogo/consulta/scalelabel.h"

#include "catalogo/consulta/gtin.h"

#include "catalogo/consulta/formato.h"

#include <QCoreApplication>

#include <limits>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ScaleLabelLayout", text);
}

constexpr int labelDigits = 13;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// How many separate runs of `letter` the layout has.
int runsOf(const QString &letters, QChar letter)
{
    int runs = 0;
    // A letter counts only where the one before it differs: CCC0CC has two runs of C.
    for (qsizetype i = 0; i < letters.size(); ++i)
        runs += letters[i] == letter && (i == 0 || letters[i - 1] != letter);
    return runs;
}

// 13 letters: a digit first, the check digit last and only there, one run of
// the item's code and one of the price or the weight; nothing else but digits
// and X.
bool wellFormed(const QString &letters)
{
    if (letters.size() != labelDigits || !isDigit(letters.front()) || letters.back() != u'D'
        || letters.count(u'D') != 1)
        return false;
    for (const QChar c : letters) {
        if (!isDigit(c) && !QStringLiteral("CVPXD").contains(c))
            return false;
    }
    // The sum of the two must be 1, which refuses a layout with both V and P as well as one with
    // neither.
    return runsOf(letters, u'C') == 1 && runsOf(letters, u'V') + runsOf(letters, u'P') == 1;
}

qint64 powerOfTen(int exponent)
{
    qint64 value = 1;
    while (exponent-- > 0)
        value *= 10;
    return value;
}

// `digits` at `decimals` places, in units of 10^-`places` (centavos: 2, grams: 3).
qint64 scaled(qint64 digits, int decimals, int places)
{
    // 123 at 1 decimal in centavos is 123 * 10 = 1230; 1235 at 3 decimals is (1235 + 5) / 10 =
    // 124, halves going up. A layout has room for ten value digits at most, so the product stays
    // well inside qint64.
    if (decimals <= places)
        return digits * powerOfTen(places - decimals);
    const qint64 divisor = powerOfTen(decimals - places);
    return (digits + divisor / 2) / divisor;
}

} // namespace

ScaleLabelLayout ScaleLabelLayout::standard()
{
    QString unused;
    // Dereferenced unchecked: this literal must go on passing wellFormed().
    return *parse(QStringLiteral("2CCCCCCVVVVVD"), unused);
}

std::optional<ScaleLabelLayout> ScaleLabelLayout::parse(const QString &text, QString &problem)
{
    const QString written = text.simplified().remove(u' ').toUpper();
    const QString letters = written.section(u',', 0, 0);
    const QString decimals = written.section(u',', 1);
    // One digit from 0 to 6, or nothing; a second comma lands in `decimals` and fails the size
    // test.
    const bool decimalsGood = decimals.isEmpty()
                              || (decimals.size() == 1 && isDigit(decimals[0]) && decimals[0] <= u'6');
    if (!decimalsGood || !wellFormed(letters)) {
        problem = tr("\"%1\" não é um formato de etiqueta de balança: são 13 letras, começando pelos dígitos do "
                     "prefixo, com C o código do item, V o preço ou P o peso, X um dígito ignorado e D o dígito "
                     "verificador no fim (2CCCCCCVVVVVD, 20CCCCCPPPPPD), e \",N\" para N decimais")
                      .arg(text);
        return std::nullopt;
    }
    ScaleLabelLayout layout;
    layout.m_text = written;
    layout.m_letters = letters;
    layout.m_weighed = letters.contains(u'P');
    layout.m_decimals = !decimals.isEmpty() ? decimals.toInt() : layout.m_weighed ? 3 : 2;
    return layout;
}

bool ScaleLabelLayout::fromSetting(const std::optional<QString> &setting, std::optional<ScaleLabelLayout> &layout,
                                   QString &problem)
{
    if (!setting)
        layout = standard();
    else if (setting->trimmed().compare(u"nenhuma", Qt::CaseInsensitive) == 0)
        layout.reset();
    else
        layout = parse(*setting, problem);
    // Judged by `problem` alone, so the caller must pass it in empty.
    return problem.isEmpty();
}

ScaleLabelLayout::Match ScaleLabelLayout::read(QStringView code, Label &label) const
{
    const QString digits = normalizedCode(code);
    if (digits.size() != labelDigits)
        return Match::NotALabel;
    QString item;
    qint64 value = 0;
    // With 2CCCCCCVVVVVD, the digits 2 001234 01599 and a check digit give item 001234 and value
    // 1599, which is 1599 centavos at 2 decimals.
    for (int i = 0; i < labelDigits; ++i) {
        const QChar letter = m_letters[i];
        if (isDigit(letter) && digits[i] != letter)
            return Match::NotALabel;
        if (letter == u'C')
            item += digits[i];
        else if (letter == u'V' || letter == u'P')
            value = value * 10 + digits[i].digitValue();
    }
    // Tested after the prefix, so that some other 13-digit code is NotALabel and only one with
    // this layout's prefix can be WrongCheckDigit. `label` is untouched in both cases.
    if (!Gtin::checkDigitHolds(digits))
        return Match::WrongCheckDigit;
    label.itemCode = normalizedCode(item);
    label.weighed = m_weighed;
    label.priceCents = m_weighed ? 0 : scaled(value, m_decimals, 2);
    label.grams = m_weighed ? scaled(value, m_decimals, 3) : 0;
    return Match::Read;
}

std::optional<qint64> priceForWeight(qint64 centsPerKilo, qint64 grams, ScaleLabelLayout::Rounding rounding)
{
    // Dividing the limit finds the overflow without causing it; 500 is the most that is added
    // below. Zero grams must skip the division.
    if (grams > 0 && centsPerKilo > (std::numeric_limits<qint64>::max() - 500) / grams)
        return std::nullopt;
    // 250 g at 1999 centavos a kilo is 499750: HalfUp gives 500250 / 1000 = 500, Down gives 499.
    const qint64 half = rounding == ScaleLabelLayout::Rounding::HalfUp ? 500 : 0;
    return (centsPerKilo * grams + half) / 1000;
}

QString formattedWeight(qint64 grams)
{
    // The grams are padded to three digits: 1005 g is 1,005 kg, not 1,5 kg.
    return QStringLiteral("%1,%2 kg").arg(grams / 1000).arg(grams % 1000, 3, 10, QLatin1Char('0'));
}
