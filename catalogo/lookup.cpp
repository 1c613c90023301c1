#include "lookup.h"

#include "formato.h"

namespace {

constexpr int displayColumns = 20;

QString codeLine(const QString &typedCode)
{
    return QStringLiteral("Cod:") + typedCode;
}

} // namespace

TerminalLines linesFor(const QString &typedCode, const Lookup &lookup)
{
    switch (lookup.result) {
    case Lookup::Result::Found:
        return {lookup.description.left(displayColumns), formattedPrice(lookup.priceCents)};
    case Lookup::Result::NotFound:
        return {codeLine(typedCode), QStringLiteral("Nao cadastrado")};
    case Lookup::Result::Unavailable:
        break;
    }
    return unavailableLines(typedCode);
}

TerminalLines waitingLines(const QString &typedCode)
{
    return {codeLine(typedCode), QStringLiteral("Consultando...")};
}

TerminalLines unavailableLines(const QString &typedCode)
{
    return {codeLine(typedCode), QStringLiteral("Preco indisponivel")};
}
