/*
 * Turns numbers, prices, weights, dates and terse product descriptions into Brazilian Portuguese
 * words for speech. answerInWords sits on top: it meets the failed results with fixed phrases,
 * otherwise gathers the description, any weight and the prices, and joins them with commas.
 * Amounts go through numberInWords, which cuts a number into groups of three digits that scaled
 * and belowThousand put into words. Descriptions go word by word through wordOf, which tries a
 * measure, then an abbreviation, then a plain number. No state is kept beyond constant tables and
 * patterns.
 */
#include "voz/spokenwords.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace {

// Indexed by the number itself, 0 to 19, so the order must not change.
const std::array<const char *, 20> units{"zero",     "um",     "dois",      "três",      "quatro",  "cinco",   "seis",
                                         "sete",     "oito",   "nove",      "dez",       "onze",    "doze",    "treze",
                                         "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
// Indexed by the tens digit; the empty first entry keeps digit and index equal.
const std::array<const char *, 10> tens{"",          "dez",      "vinte",   "trinta",  "quarenta",
                                        "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
// Indexed by the hundreds digit. "cento" serves 101 to 199, because belowThousand answers an exact
// 100 with "cem" before it looks here.
const std::array<const char *, 10> hundreds{"",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
                                            "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

// Takes one word at a time: "duzentos" changes its last five letters and becomes "duzentas", while
// words with a single form, such as "cento" or "trinta", pass unchanged.
QString feminine(QString word)
{
    if (word == QLatin1String("um"))
        return QStringLiteral("uma");
    if (word == QLatin1String("dois"))
        return QStringLiteral("duas");
    if (word.endsWith(QLatin1String("entos")))
        word.replace(word.size() - 5, 5, QStringLiteral("entas"));
    return word;
}

// 1 to 999.
QString belowThousand(int number, Gender gender)
{
    QStringList parts;
    if (number == 100)
        return QStringLiteral("cem");
    if (number >= 100)
        parts << QString::fromUtf8(hundreds[number / 100]);
    const int rest = number % 100;
    // From 20 up, tens and units are separate words; 1 to 19 are looked up whole. 342 gives
    // "trezentos", "quarenta" and "dois", joined as "trezentos e quarenta e dois".
    if (rest >= 20) {
        parts << QString::fromUtf8(tens[rest / 10]);
        if (rest % 10 != 0)
            parts << QString::fromUtf8(units[rest % 10]);
    } else if (rest > 0)
        parts << QString::fromUtf8(units[rest]);
    // Done before joining, since feminine looks at whole words: 342 becomes "trezentas e quarenta
    // e duas".
    if (gender == Gender::Feminine) {
        for (QString &part : parts)
            part = feminine(part);
    }
    return parts.join(QStringLiteral(" e "));
}

// A group of three digits and its scale's word: "mil", "dois milhões".
QString scaled(int group, int scale, Gender gender)
{
    // Indexed by scale, singular then plural. There is no entry past the billions, so
    // numberInWords must be given less than a million million.
    static const std::array<std::pair<const char *, const char *>, 4> names{
        {{"", ""}, {"mil", "mil"}, {"milhão", "milhões"}, {"bilhão", "bilhões"}}};
    if (scale == 0)
        return belowThousand(group, gender);
    // A single thousand is "mil", without "um". The gender reaches the thousands too: 2000
    // unidades are "duas mil".
    if (scale == 1)
        return group == 1 ? QStringLiteral("mil") : belowThousand(group, gender) + QStringLiteral(" mil");
    // "milhão" and "bilhão" are masculine nouns themselves, so their count ignores the gender of
    // what is counted.
    return belowThousand(group, Gender::Masculine) + u' '
           + QString::fromUtf8(group == 1 ? names[scale].first : names[scale].second);
}

// Whether exactly a million, a billion... with nothing below: "um milhão de reais".
bool wholeMillions(qint64 number)
{
    // Portuguese puts "de" between a round million and its noun, but not after 1 500 000: "um
    // milhão quinhentos mil reais".
    return number >= 1'000'000 && number % 1'000'000 == 0;
}

const QHash<QString, QString> &abbreviations()
{
    // Keys are in upper case because wordOf converts the word before looking it up.
    static const QHash<QString, QString> words{
        {QStringLiteral("REFRIG"), QStringLiteral("refrigerante")},
        {QStringLiteral("REFR"), QStringLiteral("refrigerante")},
        {QStringLiteral("PCT"), QStringLiteral("pacote")},
        {QStringLiteral("CX"), QStringLiteral("caixa")},
        {QStringLiteral("LT"), QStringLiteral("lata")},
        {QStringLiteral("GF"), QStringLiteral("garrafa")},
        {QStringLiteral("DZ"), QStringLiteral("dúzia")},
        {QStringLiteral("UN"), QStringLiteral("unidade")},
        {QStringLiteral("UND"), QStringLiteral("unidade")},
        {QStringLiteral("TRAD"), QStringLiteral("tradicional")},
        {QStringLiteral("INTEG"), QStringLiteral("integral")},
        {QStringLiteral("DESNAT"), QStringLiteral("desnatado")},
        {QStringLiteral("C/"), QStringLiteral("com")},
        {QStringLiteral("S/"), QStringLiteral("sem")},
    };
    return words;
}

// A number and its unit, as a display writes them: "500G", "2L", "1,5KG", "12UN".
const QRegularExpression &measured()
{
    // Anchored at both ends, so the whole word must be a measure; the end anchor also makes
    // "500ML" fail as M and match as ML. Captures are the whole part, the decimals if there are
    // any, and the unit.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)(?:[,.](\\d+))?(KG|G|ML|L|M|CM|UN|UND|X|\")$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// "2 litros", "1 quilo", "12 unidades": the unit's word for that many.
QString unitWord(const QString &unit, bool one)
{
    const QString u = unit.toUpper();
    if (u == QLatin1String("KG"))
        return one ? QStringLiteral("quilo") : QStringLiteral("quilos");
    if (u == QLatin1String("G"))
        return one ? QStringLiteral("grama") : QStringLiteral("gramas");
    if (u == QLatin1String("ML"))
        return one ? QStringLiteral("mililitro") : QStringLiteral("mililitros");
    if (u == QLatin1String("L"))
        return one ? QStringLiteral("litro") : QStringLiteral("litros");
    if (u == QLatin1String("M"))
        return one ? QStringLiteral("metro") : QStringLiteral("metros");
    if (u == QLatin1String("CM"))
        return one ? QStringLiteral("centímetro") : QStringLiteral("centímetros");
    if (u == QLatin1String("\""))
        return one ? QStringLiteral("polegada") : QStringLiteral("polegadas");
    // What is left for this line is UN and UND; measureInWords deals with X before it calls here.
    return one ? QStringLiteral("unidade") : QStringLiteral("unidades");
}

QString measureInWords(const QRegularExpressionMatch &match)
{
    const qint64 whole = match.captured(1).toLongLong();
    const QString decimals = match.captured(2);
    const QString unit = match.captured(3);
    if (unit.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0) // "12X": a pack of twelve
        return numberInWords(whole) + QStringLiteral(" unidades");
    // The number must agree with the noun unitWord will give: "duas unidades" and "duas
    // polegadas", but "dois litros".
    const bool feminine = unit.startsWith(u'U', Qt::CaseInsensitive) || unit == QLatin1String("\"");
    const Gender gender = feminine ? Gender::Feminine : Gender::Masculine;
    if (decimals.isEmpty())
        return numberInWords(whole, gender) + u' ' + unitWord(unit, whole == 1);
    QString fraction;
    // Decimals are read digit by digit, which keeps leading zeros: "1,05L" is "um vírgula zero
    // cinco litros". A number with decimals takes the plural, even when its whole part is 1.
    for (const QChar digit : decimals)
        fraction += u' ' + numberInWords(digit.digitValue());
    return numberInWords(whole, gender) + QStringLiteral(" vírgula") + fraction + u' ' + unitWord(unit, false);
}

QString wordOf(const QString &written)
{
    // Measures come first, so "2L" is not left as written; a word that fits none of the three
    // forms is only put in lower case.
    if (const QRegularExpressionMatch match = measured().match(written); match.hasMatch())
        return measureInWords(match);
    if (const auto found = abbreviations().constFind(written.toUpper()); found != abbreviations().cend())
        return *found;
    // Twelve digits are the most numberInWords has scale words for; a longer run, such as a
    // 13-digit code, stays as digits.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,12}$"));
    if (digits.match(written).hasMatch())
        return numberInWords(written.toLongLong());
    return written.toLower();
}

// Compares exact lower-case units, unlike unitWord; whatever is not kg, l or m is priced by the
// "unidade".
QString unitPriceLead(const QString &unit)
{
    if (unit == QLatin1String("kg"))
        return QStringLiteral("o quilo sai a ");
    if (unit == QLatin1String("l"))
        return QStringLiteral("o litro sai a ");
    if (unit == QLatin1String("m"))
        return QStringLiteral("o metro sai a ");
    return QStringLiteral("a unidade sai a ");
}

} // namespace

QString numberInWords(qint64 number, Gender gender)
{
    // Zero has to be caught here, as the loop below would produce no group for it. Negative
    // numbers are said as "zero" too.
    if (number <= 0)
        return QStringLiteral("zero");
    QList<int> groups; // from the lowest
    // 1234 gives the groups 234 and 1, so a group's index is its scale: 0 for units, 1 for
    // thousands.
    for (qint64 rest = number; rest > 0; rest /= 1000)
        groups << static_cast<int>(rest % 1000);
    QStringList parts;
    for (int scale = static_cast<int>(groups.size()) - 1; scale >= 0; --scale) {
        // An empty group is not said: 1 000 005 has no thousands and becomes "um milhão e cinco".
        if (groups[scale] != 0)
            parts << scaled(groups[scale], scale, gender);
    }
    // "e" before the last group when it is below a hundred or a round
    // hundred: "mil e duzentos", "mil e cinco", but "mil duzentos e trinta".
    const int last = groups.first();
    // The lowest group must be non-zero, or the "e" would land before a higher one: 1 200 000 is
    // "um milhão duzentos mil". With a single part there is nothing to join.
    const bool joined = parts.size() > 1 && last != 0 && (last < 100 || last % 100 == 0);
    if (!joined)
        return parts.join(u' ');
    const QString final = parts.takeLast();
    return parts.join(u' ') + QStringLiteral(" e ") + final;
}

QString priceInWords(qint64 cents)
{
    const qint64 reais = cents / 100;
    const qint64 centavos = cents % 100;
    QStringList parts;
    if (reais > 0)
        parts << numberInWords(reais)
                     + (reais == 1             ? QStringLiteral(" real")
                        : wholeMillions(reais) ? QStringLiteral(" de reais")
                                               : QStringLiteral(" reais"));
    // Zero centavos are left out after reais, but said when there are no reais either, so a price
    // of 0 is "zero centavos" and not an empty string. 990 is split into 9 and 90.
    if (centavos > 0 || reais == 0)
        parts << numberInWords(centavos) + (centavos == 1 ? QStringLiteral(" centavo") : QStringLiteral(" centavos"));
    return parts.join(QStringLiteral(" e "));
}

QString weightInWords(qint64 grams)
{
    const qint64 kilos = grams / 1000;
    const qint64 rest = grams % 1000;
    QStringList parts;
    if (kilos > 0)
        parts << numberInWords(kilos) + (kilos == 1 ? QStringLiteral(" quilo") : QStringLiteral(" quilos"));
    // As with prices, the smaller unit is dropped when it is zero unless it is all there is: 2000
    // is "dois quilos", 0 is "zero gramas".
    if (rest > 0 || kilos == 0)
        parts << numberInWords(rest) + (rest == 1 ? QStringLiteral(" grama") : QStringLiteral(" gramas"));
    return parts.join(QStringLiteral(" e "));
}

QString dayInWords(const QDate &day)
{
    static const std::array<const char *, 12> months{"janeiro",  "fevereiro", "março",    "abril",
                                                     "maio",     "junho",     "julho",    "agosto",
                                                     "setembro", "outubro",   "novembro", "dezembro"};
    // Only the first of a month is said as an ordinal; the other days are plain numbers.
    const QString dayWord = day.day() == 1 ? QStringLiteral("primeiro") : numberInWords(day.day());
    // The date must be valid: an invalid one has month 0, which would index before the table.
    // answerInWords checks this before calling.
    return dayWord + QStringLiteral(" de ") + QString::fromUtf8(months[day.month() - 1]);
}

QString descriptionInWords(const QString &description)
{
    const QStringList written = description.split(u' ', Qt::SkipEmptyParts);
    QStringList words;
    for (qsizetype i = 0; i < written.size(); ++i) {
        // "5 KG" as "5KG": a number and its unit written apart.
        const QString joined = i + 1 < written.size() ? written[i] + written[i + 1] : QString();
        // The joined form is used only if it is a complete measure, so "2 PET" stays two words.
        // Skipping empty parts in the split guarantees that front() has a character to read.
        if (!joined.isEmpty() && written[i].front().isDigit() && measured().match(joined).hasMatch()) {
            words << wordOf(joined);
            // The unit has been said with its number, so the loop must step over it.
            ++i;
        } else
            words << wordOf(written[i]);
    }
    return words.join(u' ');
}

QString answerInWords(const Lookup &answer, const QString &cardName)
{
    switch (answer.result) {
    case Lookup::Result::NotFound:
        return QStringLiteral("produto não cadastrado");
    case Lookup::Result::Unavailable:
        return QStringLiteral("preço indisponível");
    case Lookup::Result::InvalidCode:
        return QStringLiteral("código inválido");
    case Lookup::Result::Found:
        break;
    }
    // A spoken form from the catalogue is used as it is, without passing through the
    // abbreviations.
    QStringList said{answer.spokenDescription.isEmpty() ? descriptionInWords(answer.description)
                                                        : answer.spokenDescription};
    if (answer.grams > 0)
        said << weightInWords(answer.grams);
    said << priceInWords(answer.priceCents);
    // An offer is announced only when both its usual price and a valid last day are known; the
    // price said just before is then the offer's.
    if (answer.normalPriceCents && answer.offerUntil.isValid())
        said << QStringLiteral("em oferta até ") + dayInWords(answer.offerUntil)
             << QStringLiteral("preço normal ") + priceInWords(*answer.normalPriceCents);
    if (answer.unitPriceCents)
        said << unitPriceLead(answer.unit) + priceInWords(*answer.unitPriceCents);
    // Feminine to agree with "unidades": a minimum of 2 is said "a partir de duas unidades".
    if (answer.quantityPrice)
        said << QStringLiteral("a partir de ") + numberInWords(answer.quantityPrice->minimum, Gender::Feminine)
                    + QStringLiteral(" unidades, ") + priceInWords(answer.quantityPrice->priceCents)
                    + QStringLiteral(" cada");
    if (answer.cardPriceCents)
        said << QStringLiteral("com o ") + (cardName.isEmpty() ? QStringLiteral("cartão") : cardName.toLower())
                    + QStringLiteral(", ") + priceInWords(*answer.cardPriceCents);
    return said.join(QStringLiteral(", "));
}
