#include "lookup.h"

#include "formato.h"
#include "scalelabel.h"

#include <QCoreApplication>

namespace {

constexpr int displayColumns = 20;

QString codeLine(const QString &typedCode)
{
    return QStringLiteral("Cod:") + typedCode;
}

// What a store's system wrote is text for the display, never a command to the
// terminal: control characters (a backspace, an escape, a NUL that would cut
// the line) show as blanks.
QString displayText(const QString &description)
{
    QString shown = description;
    for (QChar &c : shown) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return shown;
}

// The price first; a weighed item's weight after it, where it fits.
QString priceLine(const Lookup &lookup)
{
    const QString price = formattedPrice(lookup.priceCents);
    if (lookup.grams <= 0)
        return price;
    const QString withWeight = price + u' ' + formattedWeight(lookup.grams).remove(u' ');
    return withWeight.size() <= displayColumns ? withWeight : price;
}

} // namespace

TerminalLines linesFor(const QString &typedCode, const Lookup &lookup)
{
    switch (lookup.result) {
    case Lookup::Result::Found: {
        QStringList parts = descriptionParts(lookup.description);
        const QString first = parts.takeFirst();
        return {first, priceLine(lookup), parts};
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

QStringList descriptionParts(const QString &description)
{
    const QString text = displayText(description);
    if (text.size() <= displayColumns)
        return {text};
    QStringList parts{QString()};
    for (QString word : text.split(u' ', Qt::SkipEmptyParts)) {
        while (!word.isEmpty()) {
            QString &part = parts.last();
            const qsizetype room = displayColumns - part.size() - (part.isEmpty() ? 0 : 1);
            if (word.size() <= room) {
                part += (part.isEmpty() ? QString() : QStringLiteral(" ")) + word;
                word.clear();
            } else if (part.isEmpty()) {
                part = word.left(displayColumns); // wider than the display: cut where it must
                word.remove(0, displayColumns);
            } else {
                parts << QString();
            }
        }
    }
    return parts;
}

Lookup unanswered()
{
    return {Lookup::Result::Unavailable, {}, 0,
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
