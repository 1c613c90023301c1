/*
 * Checks the Portuguese words made for prices, numbers, weights, days, product descriptions and
 * whole lookup answers. A _data method fills a table of named rows, and QTest then runs the test
 * of the same name once a row; that test fetches the columns by name and compares the words
 * exactly, down to commas, accents and each "e". The last test has no table: it steps through the
 * price range and checks the form of the words instead of their text. The tests share no state, so
 * a row can be added or run alone.
 */
#include "voz/spokenwords.h"

#include <QTest>

namespace {

// Sets the fields common to the rows; the others keep the defaults of Lookup. A row that needs an
// offer, a weight or a card price sets it on the copy it gets back.
Lookup answered(Lookup::Result result, const QString &description = {}, qint64 cents = 0)
{
    Lookup answer;
    answer.result = result;
    answer.description = description;
    answer.priceCents = cents;
    return answer;
}

} // namespace

// QTest finds the private slots by name, and a slot ending in _data feeds the one without the
// ending. The names and types given to addColumn must match those in QFETCH, or the run breaks
// off.
class TestSpokenWords : public QObject
{
    Q_OBJECT

private slots:
    void pricesInWords_data();
    void pricesInWords();
    void numbersInWords_data();
    void numbersInWords();
    void weightsInWords_data();
    void weightsInWords();
    void daysInWords_data();
    void daysInWords();
    void descriptionsInWords_data();
    void descriptionsInWords();
    void answersInWords_data();
    void answersInWords();
    void everyPriceUpToTheLargestShownIsSaid();
};

// The rows fix where "e" goes. 123456 is 1234 reais and 56 centavos: no "e" after "mil", since
// "duzentos e trinta e quatro" follows. 120000 is 1200 reais, which ends in a round hundred, and
// so reads "mil e duzentos".
void TestSpokenWords::pricesInWords_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("words");
    // The casts are needed: a bare 990 would be stored as an int, and QTest stops on a value whose
    // type is not the column's.
    QTest::newRow("reais and centavos") << qint64(990) << "nove reais e noventa centavos";
    QTest::newRow("thousands, hundreds, tens") << qint64(123456) << "mil duzentos e trinta e quatro reais e cinquenta e seis centavos";
    QTest::newRow("one real") << qint64(100) << "um real";
    QTest::newRow("centavos alone") << qint64(50) << "cinquenta centavos";
    QTest::newRow("one centavo") << qint64(1) << "um centavo";
    QTest::newRow("one real and one centavo") << qint64(101) << "um real e um centavo";
    // A hundred is "cem" alone and "cento" once something follows: 10000 gives "cem reais", 10100
    // "cento e um reais".
    QTest::newRow("a hundred") << qint64(10000) << "cem reais";
    QTest::newRow("a hundred and one") << qint64(10100) << "cento e um reais";
    QTest::newRow("a thousand") << qint64(100000) << "mil reais";
    QTest::newRow("a thousand and two hundred") << qint64(120000) << "mil e duzentos reais";
    QTest::newRow("a thousand and five") << qint64(100500) << "mil e cinco reais";
    QTest::newRow("tens of thousands") << qint64(2100000) << "vinte e um mil reais";
    QTest::newRow("the largest a display shows here") << qint64(9999999) << "noventa e nove mil novecentos e noventa e nove reais e noventa e nove centavos";
    QTest::newRow("two hundred thousand, feminine hundreds never") << qint64(20000000) << "duzentos mil reais";
    // "de" comes in when the millions are the whole number. 250000100 is 2500001 reais, so "reais"
    // follows "mil e um" without it.
    QTest::newRow("a million") << qint64(100000000) << "um milhão de reais";
    QTest::newRow("millions and more") << qint64(250000100) << "dois milhões quinhentos mil e um reais";
    // Neither part has anything to say here, yet a price must not come out as empty words.
    QTest::newRow("zero") << qint64(0) << "zero centavos";
}

void TestSpokenWords::pricesInWords()
{
    QFETCH(qint64, cents);
    QFETCH(QString, words);
    QCOMPARE(priceInWords(cents), words);
}

// Gender reaches one, two and the hundreds, on both sides of "mil": 2200 in the feminine is "duas
// mil e duzentas", not "dois mil e duzentos".
void TestSpokenWords::numbersInWords_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<bool>("feminine");
    QTest::addColumn<QString>("words");
    QTest::newRow("teens") << qint64(14) << false << "quatorze";
    QTest::newRow("tens and units") << qint64(99) << false << "noventa e nove";
    QTest::newRow("hundreds, tens and units") << qint64(345) << false << "trezentos e quarenta e cinco";
    QTest::newRow("one, feminine") << qint64(1) << true << "uma";
    QTest::newRow("two, feminine") << qint64(2) << true << "duas";
    QTest::newRow("hundreds, feminine") << qint64(252) << true << "duzentas e cinquenta e duas";
    QTest::newRow("thousands, feminine") << qint64(2200) << true << "duas mil e duzentas";
    QTest::newRow("a thousand and a hundred") << qint64(1100) << false << "mil e cem";
    QTest::newRow("a thousand, a hundred and one") << qint64(1101) << false << "mil cento e um";
}

void TestSpokenWords::numbersInWords()
{
    QFETCH(qint64, number);
    QFETCH(bool, feminine);
    QFETCH(QString, words);
    QCOMPARE(numberInWords(number, feminine ? Gender::Feminine : Gender::Masculine), words);
}

// A part that is zero is left out: 2000 has no grams to say and 500 no kilos, while 1250 splits
// into 1 kilo and 250 grams. "Grama" as a weight is masculine, hence "um grama" and "duzentos".
void TestSpokenWords::weightsInWords_data()
{
    QTest::addColumn<qint64>("grams");
    QTest::addColumn<QString>("words");
    QTest::newRow("grams") << qint64(500) << "quinhentos gramas";
    QTest::newRow("a kilo and grams") << qint64(1250) << "um quilo e duzentos e cinquenta gramas";
    QTest::newRow("kilos") << qint64(2000) << "dois quilos";
    QTest::newRow("one gram") << qint64(1) << "um grama";
    QTest::newRow("the largest label") << qint64(99999) << "noventa e nove quilos e novecentos e noventa e nove gramas";
}

void TestSpokenWords::weightsInWords()
{
    QFETCH(qint64, grams);
    QFETCH(QString, words);
    QCOMPARE(weightInWords(grams), words);
}

// The first of a month is the ordinal "primeiro", the other days are plain numbers, and the year
// is not said.
void TestSpokenWords::daysInWords_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("words");
    QTest::newRow("last of the year") << QDate(2026, 12, 31) << "trinta e um de dezembro";
    QTest::newRow("the first") << QDate(2027, 5, 1) << "primeiro de maio";
    QTest::newRow("March") << QDate(2027, 3, 15) << "quinze de março";
}

void TestSpokenWords::daysInWords()
{
    QFETCH(QDate, day);
    QFETCH(QString, words);
    QCOMPARE(dayInWords(day), words);
}

// The words come out in lower case, with known abbreviations spelled out and a number joined to
// its unit. Accents are kept but not supplied: "CAFE" stays "cafe".
void TestSpokenWords::descriptionsInWords_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("words");
    QTest::newRow("litres and an abbreviation") << "REFRIG COLA 2L PET" << "refrigerante cola dois litros pet";
    QTest::newRow("grams") << "CAFE PILAO 500G" << "cafe pilao quinhentos gramas";
    QTest::newRow("one kilo") << "ACUCAR 1KG" << "acucar um quilo";
    // A unit may stand apart from its number, and belongs to the nearest one: the 1 stays a bare
    // "um", the 5 becomes "cinco quilos".
    QTest::newRow("a unit apart") << "ARROZ TIPO 1 5 KG" << "arroz tipo um cinco quilos";
    QTest::newRow("decimals") << "DETERGENTE 1,5L" << "detergente um vírgula cinco litros";
    // "LT" stands for the can here, not for litres; the amount is in the 350ML after it.
    QTest::newRow("millilitres, a can") << "CERVEJA LT 350ML" << "cerveja lata trezentos e cinquenta mililitros";
    QTest::newRow("units are feminine") << "OVOS 12UN" << "ovos doze unidades";
    QTest::newRow("one unit") << "PILHA 1UN" << "pilha uma unidade";
    // "HIG" passes through unexpanded, and the X after 12 is read as units, in the feminine.
    QTest::newRow("a pack") << "PAPEL HIG 12X" << "papel hig doze unidades";
    QTest::newRow("with and without") << "CAFE S/ ACUCAR C/ LEITE" << "cafe sem acucar com leite";
    QTest::newRow("accents kept") << "Café Pilão 500g" << "café pilão quinhentos gramas";
    QTest::newRow("inches") << "TV LED 42\"" << "tv led quarenta e duas polegadas";
}

void TestSpokenWords::descriptionsInWords()
{
    QFETCH(QString, description);
    QFETCH(QString, words);
    QCOMPARE(descriptionInWords(description), words);
}

// The parts are joined by commas in a fixed order: description, weight, price, then the offer with
// its last day, the normal price and the price per unit, or the prices on a condition. Rows built
// on "found" change a copy, so a field set for one does not reach the next.
void TestSpokenWords::answersInWords_data()
{
    QTest::addColumn<Lookup>("answer");
    QTest::addColumn<QString>("words");
    Lookup found = answered(Lookup::Result::Found, QStringLiteral("CAFE PILAO 500G"), 990);
    QTest::newRow("found") << found << "cafe pilao quinhentos gramas, nove reais e noventa centavos";
    Lookup spoken = found;
    // A spoken form takes the place of the words made from the printed description and is said as
    // written: its capital P stays.
    spoken.spokenDescription = QStringLiteral("café Pilão de quinhentos gramas");
    QTest::newRow("its spoken form") << spoken << "café Pilão de quinhentos gramas, nove reais e noventa centavos";
    Lookup offer = found;
    offer.normalPriceCents = 1290;
    offer.offerUntil = QDate(2026, 12, 31);
    offer.unitPriceCents = 1980;
    offer.unit = QStringLiteral("kg");
    QTest::newRow("an offer and the price per kilo")
        << offer
        << "cafe pilao quinhentos gramas, nove reais e noventa centavos, em oferta até trinta e um de dezembro, "
           "preço normal doze reais e noventa centavos, o quilo sai a dezenove reais e oitenta centavos";
    Lookup label = answered(Lookup::Result::Found, QStringLiteral("QUEIJO PRATO"), 2490);
    label.grams = 500;
    QTest::newRow("a weight label") << label << "queijo prato, quinhentos gramas, vinte e quatro reais e noventa centavos";
    Lookup conditions = found;
    // 849 centavos each from 6 units on; the quantity is said before its price.
    conditions.quantityPrice = QuantityPrice{849, 6};
    conditions.cardPriceCents = 799;
    QTest::newRow("prices on a condition")
        << conditions
        << "cafe pilao quinhentos gramas, nove reais e noventa centavos, a partir de seis unidades, oito reais e "
           "quarenta e nove centavos cada, com o cartão boa, sete reais e noventa e nove centavos";
    // Without a product found the answer is one fixed phrase, with no description and no price.
    QTest::newRow("not found") << answered(Lookup::Result::NotFound) << "produto não cadastrado";
    QTest::newRow("unavailable") << answered(Lookup::Result::Unavailable) << "preço indisponível";
    QTest::newRow("invalid code") << answered(Lookup::Result::InvalidCode) << "código inválido";
}

void TestSpokenWords::answersInWords()
{
    QFETCH(Lookup, answer);
    QFETCH(QString, words);
    // The card's name is handed over with capitals and expected in lower case, and it is heard
    // just in the row that sets a card price.
    QCOMPARE(answerInWords(answer, QStringLiteral("Cartão Boa")), words);
}

// Every price the display shows whole, up to R$ 99.999,99: words for it, the
// centavos' words last, never a stray blank or a doubled "e".
void TestSpokenWords::everyPriceUpToTheLargestShownIsSaid()
{
    // 37 shares no factor with 100, so a hundred steps in a row meet every ending in centavos, in
    // some 270,000 prices instead of ten million.
    for (qint64 cents = 1; cents <= 9999999; cents += 37) {
        const QString words = priceInWords(cents);
        // "zero" must not turn up because a part that is zero is left unsaid; the loop starts at
        // 1, as zero itself is worded with it.
        QVERIFY2(!words.contains(QLatin1String("  ")) && !words.contains(QLatin1String(" e e "))
                     && !words.startsWith(u' ') && !words.endsWith(u' ') && !words.contains(QLatin1String("zero")),
                 qPrintable(QString::number(cents) + u' ' + words));
        // The last word hangs on cents % 100. With 0 the reais close the words; with 1 the
        // singular does, so 3701 ends "trinta e sete reais e um centavo"; the rest end in
        // "centavos".
        QVERIFY2(words.endsWith(cents % 100 == 0 ? (cents == 100 ? QLatin1String("real") : QLatin1String("reais"))
                                                 : (cents % 100 == 1 ? QLatin1String("centavo")
                                                                     : QLatin1String("centavos"))),
                 qPrintable(words));
    }
}

QTEST_MAIN(TestSpokenWords)
#include "tst_spokenwords.moc"
