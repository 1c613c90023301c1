#include "catalogo/consulta/lookup.h"

#include "catalogo/consulta/formato.h"
#include "catalogo/consulta/scalelabel.h"

#include <QCoreApplication>

namespace {

QString codeLine(const QString &typedCode)
{
    return QStringLiteral("Cod:") + typedCode;
}

// The first of the texts that fits the display.
QString fitting(std::initializer_list<QString> texts)
{
    for (const QString &text : texts) {
        if (text.size() <= MaxDisplayColumns)
            return text;
    }
    // None fits: the last is given even so, so callers put the barest wording last and must not
    // pass an empty list.
    return *std::prev(texts.end());
}

// The price paid first; after it, a weighed item's weight (what the price is
// for comes before the word that marks a promotion) or that word, where it
// fits.
QString priceLine(const Lookup &lookup)
{
    const QString price = formattedPrice(lookup.priceCents);
    // The weight wins over the word OFERTA; a weighed item on promotion still gets its promotion
    // screen from priceScreens().
    if (lookup.grams > 0)
        return fitting({price + u' ' + formattedWeight(lookup.grams).remove(u' '), price});
    // "R$ 999.999,99 OFERTA" takes exactly 20 columns; a longer price stands alone.
    if (lookup.normalPriceCents)
        return fitting({price + QStringLiteral(" OFERTA"), price});
    return price;
}

QString unitWord(const QString &unit)
{
    if (unit == u"l")
        return QStringLiteral("o litro");
    if (unit == u"m")
        return QStringLiteral("o metro");
    if (unit == u"un")
        return QStringLiteral("a unidade");
    return QStringLiteral("o ") + unit;
}

// Each price on a condition with its condition, a display line each (shown
// over the price everyone pays, never in its place):
// "6+ un: R$ 4,49 cada", "Cartao Loja: R$ 8,99"; `unit` gives each price per
// unit of measure ("6+ un: R$ 8,98/kg") instead.
QStringList conditionalLines(const Lookup &lookup, const QString &cardName, bool perUnit)
{
    QStringList lines;
    const auto price = [&lookup, perUnit](qint64 cents) {
        return perUnit ? formattedPrice(*Measure{lookup.unit, lookup.contentMilli}.unitPriceCents(cents)) + u'/'
                             + lookup.unit
                       : formattedPrice(cents);
    };
    if (const std::optional<QuantityPrice> &quantity = lookup.quantityPrice) {
        const QString condition = QStringLiteral("%1+ un: ").arg(quantity->minimum);
        lines << fitting({condition + price(quantity->priceCents) + (perUnit ? QString() : QStringLiteral(" cada")),
                          condition + price(quantity->priceCents),
                          QStringLiteral("%1+: ").arg(quantity->minimum) + price(quantity->priceCents)});
    }
    if (lookup.cardPriceCents)
        lines << fitting({cardName + QStringLiteral(": ") + price(*lookup.cardPriceCents),
                          QStringLiteral("Cartao: ") + price(*lookup.cardPriceCents)});
    return lines;
}

// After the description: the usual price and the promotion's last day; the
// price per unit of measure; the prices on a condition, and theirs per unit.
QList<Screen> priceScreens(const Lookup &lookup, const QString &cardName)
{
    const QString price = formattedPrice(lookup.priceCents);
    QList<Screen> screens;
    if (lookup.normalPriceCents) {
        const QString usual = formattedPrice(*lookup.normalPriceCents);
        screens.append({fitting({QStringLiteral("Normal: ") + usual, usual}),
                        fitting({price + QStringLiteral(" ate ") + lookup.offerUntil.toString(QStringLiteral("dd/MM")),
                                 price + QStringLiteral(" OFERTA"), price})});
    }
    if (lookup.unitPriceCents) {
        const QString perUnit = formattedPrice(*lookup.unitPriceCents);
        screens.append(
            {fitting({perUnit + u' ' + unitWord(lookup.unit), perUnit + u'/' + lookup.unit}), priceLine(lookup)});
    }
    for (const bool perUnit : {false, true}) {
        if (perUnit && !lookup.unitPriceCents)
            break;
        for (const QString &condition : conditionalLines(lookup, cardName, perUnit))
            screens.append({condition, priceLine(lookup)});
    }
    return screens;
}

} // namespace

TerminalLines linesFor(const QString &typedCode, const Lookup &lookup, const QString &cardName)
{
    switch (lookup.result) {
    case Lookup::Result::Found: {
        const QStringList parts = descriptionParts(lookup.description);
        TerminalLines lines{parts.first(), priceLine(lookup)};
        for (qsizetype i = 1; i < parts.size(); ++i)
            lines.later.append({parts[i], lines.line2});
        lines.later.append(priceScreens(lookup, cardName));
        return lines;
    }
    case Lookup::Result::NotFound:
        return {codeLine(typedCode), QStringLiteral("Nao cadastrado")};
    case Lookup::Result::InvalidCode:
        return {codeLine(typedCode), QStringLiteral("Codigo invalido")};
    case Lookup::Result::Unavailable:
        break;
    }
    return unavailableLines(typedCode);
}

QString displayText(const QString &text)
{
    QString shown = text;
    for (QChar &c : shown) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return shown;
}

QStringList descriptionParts(const QString &description)
{
    const QString text = displayText(description);
    // A text that fits keeps its spaces; in a longer one, runs of blanks shrink to one.
    if (text.size() <= MaxDisplayColumns)
        return {text};
    QStringList parts{QString()};
    for (QString word : text.split(u' ', Qt::SkipEmptyParts)) {
        while (!word.isEmpty()) {
            QString &part = parts.last();
            // The blank before the word counts too: a part of 12 columns has room for 7 more.
            const qsizetype room = MaxDisplayColumns - part.size() - (part.isEmpty() ? 0 : 1);
            if (word.size() <= room) {
                part += (part.isEmpty() ? QString() : QStringLiteral(" ")) + word;
                word.clear();
            } else if (part.isEmpty()) {
                part = word.left(MaxDisplayColumns); // wider than the display: cut where it must
                word.remove(0, MaxDisplayColumns);
            } else {
                // The word is kept and tried again on the empty part, where it is placed or cut,
                // so the loop moves on at each turn.
                parts << QString();
            }
        }
    }
    return parts;
}

Lookup unanswered()
{
    return {Lookup::Result::Unavailable,
            {},
            0,
            QCoreApplication::translate("PriceLookups", "sem resposta do catálogo em 3 s")};
}

TerminalLines waitingLines(const QString &typedCode)
{
    return {codeLine(typedCode), QStringLiteral("Consultando...")};
}

TerminalLines unavailableLines(const QString &typedCode)
{
    return {codeLine(typedCode), QStringLiteral("Preco indisponivel")};
}
