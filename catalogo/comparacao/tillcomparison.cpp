/*
 * Reads the till's export row by row and looks each new code up in the catalogue, opened as the
 * store's terminals. Codes with another price and codes not found go to separate lists, while
 * equal prices are only counted. A catalogue or export that cannot be read ends the comparison
 * with error set. text() and csv() then write the two lists, the differing codes first.
 */
#include "catalogo/comparacao/tillcomparison.h"

#include "base/reporttext.h"
#include "catalogo/consulta/formato.h"
#include "catalogo/consulta/productcatalog.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TillComparison", text);
}

// What the till charges on `day`: its promotion where it has one on, and lower.
qint64 tillPrice(const ProductRow &row, QDate day)
{
    // Without a promotion, or when paidOn() turns down the day or the regular price, the regular
    // price stands.
    return row.promotion && row.promotion->paidOn(day, row.priceCents) ? row.promotion->priceCents : row.priceCents;
}

QString signedPrice(qint64 cents)
{
    return (cents > 0   ? QStringLiteral("+")
            : cents < 0 ? QStringLiteral("-")
                        : QString())
           + formattedPrice(std::abs(cents));
}

// The sign is written apart because -5 / 100 is 0 and would lose it: -5 gives "-0,05", 1234 gives
// "12,34".
QString centavos(qint64 cents)
{
    return (cents < 0 ? QStringLiteral("-") : QString())
           + QStringLiteral("%1,%2").arg(std::abs(cents) / 100).arg(std::abs(cents) % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

TillComparison compareWithTill(const QString &tillExport, const QString &catalogue, const QString &store,
                               const std::optional<ScaleLabelLayout> &labels, const QDateTime &at)
{
    TillComparison result;
    ProductCatalog terminals(catalogue, nullptr, labels, store);
    if (QString problem = terminals.open(); !problem.isEmpty()) {
        result.error = problem;
        return result;
    }
    // The same day goes to tillPrice() below, so both sides judge their promotions by one date.
    terminals.setDay(at.date());
    terminals.readAsOneSnapshot();
    const QDate day = at.date();
    QSet<QByteArray> seen;
    qint64 found = 0;
    result.read = readExport(tillExport, [&](const ProductRow &row, const OptionalColumns &) {
        if (seen.contains(row.code))
            return QString(); // the first of a code counts, as in an import
        seen.insert(row.code);
        ++result.compared;
        const QString typed = QString::fromLatin1(row.code); // digits
        const Lookup shown = terminals.find(typed);
        // The terminal's price starts as none and is filled in only when the code is found, which
        // text() and csv() count on when they read it for the differing codes.
        TillComparison::Code code{typed, QString::fromUtf8(row.description), std::nullopt, tillPrice(row, day)};
        switch (shown.result) {
        case Lookup::Result::Unavailable:
            return tr("o catálogo não respondeu pelo código %1: %2").arg(typed, shown.error);
        case Lookup::Result::NotFound:
        case Lookup::Result::InvalidCode:
            result.onlyInTill.push_back(code);
            return QString();
        case Lookup::Result::Found:
            ++found;
            code.terminalCents = shown.priceCents;
            // Terminal less till: 899 against 990 gives -91, so a negative difference means the
            // terminal shows less than the till charges.
            if (code.difference() != 0)
                result.differing.push_back(code);
            return QString();
        }
        return QString();
    });
    result.error = result.read.unreadable.isEmpty() ? result.read.error : result.read.unreadable;
    // Rows handled before the error may already be in the lists, which stay unsorted; callers must
    // look at error first.
    if (!result.error.isEmpty())
        return result;
    // Size counts and not sign, so -300 comes before +200; equal sizes keep the export's order.
    std::stable_sort(result.differing.begin(), result.differing.end(),
                     [](const auto &a, const auto &b) { return std::abs(a.difference()) > std::abs(b.difference()); });
    const qint64 products = terminals.summary().products;
    // This counts codes and not distinct products, so it is held at zero in case several codes
    // lead to one product. With 1000 products and 990 codes found, it gives 10.
    result.onlyInCatalog = std::max<qint64>(0, products - found);
    return result;
}

QString TillComparison::text() const
{
    QString text;
    // One arg() call fills all the places in a single pass, so a "%1" inside a description is left
    // as it is.
    for (const Code &code : differing)
        text += QStringLiteral("%1; %2; %3; %4; %5\n")
                    .arg(code.code, code.description, formattedPrice(*code.terminalCents),
                         formattedPrice(code.tillCents), signedPrice(code.difference()));
    for (const Code &code : onlyInTill)
        text += QStringLiteral("%1; %2; %3; %4; \n")
                    .arg(code.code, code.description, tr("não cadastrado"), formattedPrice(code.tillCents));
    text += tr("Do caixa, %1: %2, %3; %4.\n")
                .arg(counted(compared, "código comparado", "códigos comparados"),
                     counted(qint64(differing.size()), "com outro preço no terminal", "com outro preço no terminal"),
                     counted(qint64(onlyInTill.size()), "que o terminal não tem", "que o terminal não tem"),
                     counted(onlyInCatalog, "código só no catálogo", "códigos só no catálogo"));
    return text;
}

QString TillComparison::csv() const
{
    QString csv = QStringLiteral("codigo;descricao;terminal;caixa;diferenca\n");
    for (const Code &code : differing)
        csv += QStringLiteral("%1;%2;%3;%4;%5\n")
                   .arg(code.code, csvText(code.description), centavos(*code.terminalCents), centavos(code.tillCents),
                        centavos(code.difference()));
    // The terminal and difference columns stay empty but keep their semicolons, so each row has
    // the header's five columns.
    for (const Code &code : onlyInTill)
        csv += QStringLiteral("%1;%2;;%3;\n").arg(code.code, csvText(code.description), centavos(code.tillCents));
    return csv;
}
