#include "lookup.h"

#include "formato.h"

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
    QString shown = description.left(displayColumns);
    for (QChar &c : shown) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return shown;
}

} // namespace

TerminalLines linesFor(const QString &typedCode, const Lookup &lookup)
{
    switch (lookup.result) {
    case Lookup::Result::Found:
        return {displayText(lookup.description), formattedPrice(lookup.priceCents)};
    case Lookup::Result::NotFound:
        return {codeLine(typedCode), QStringLiteral("Nao cadastrado")};
    case Lookup::Result::Unavailable:
        break;
    }
    return unavailableLines(typedCode);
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
