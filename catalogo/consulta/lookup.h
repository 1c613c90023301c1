#pragma once

#include "catalogo/consulta/offer.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// What the catalogue said of one code.
struct Lookup
{
    // InvalidCode: a code the catalogue lacks whose check digit is wrong (a
    // scale label, a GS1 code: it was misread or mistyped).
    enum class Result { Found, NotFound, Unavailable, InvalidCode };

    Result result = Result::Unavailable;
    QString description;
    qint64 priceCents = 0; // what the customer pays
    QString error;         // why it was unavailable, for the log or a person
    qint64 grams = 0;      // a weighed item's weight, from its scale label; 0 otherwise
    // On promotion today: priceCents is its price, and these the usual price
    // and the promotion's last day.
    std::optional<qint64> normalPriceCents = std::nullopt;
    QDate offerUntil = {};
    // Sold by measure: the price of one unit (kg, l, m, un) of what it holds.
    std::optional<qint64> unitPriceCents = std::nullopt;
    QString unit = {};
    // Prices on a condition, below the price paid: from some units up; with
    // the store's card.
    std::optional<QuantityPrice> quantityPrice = std::nullopt;
    std::optional<qint64> cardPriceCents = std::nullopt;
    // Sold by measure: what it holds, in thousandths of `unit`, for the price
    // per unit of each price on a condition.
    qint64 contentMilli = 0;
    // Answered by the store's local copy (the server out of reach): when the
    // copy was last found current. Invalid: answered by the catalogue itself.
    QDateTime copyCurrentAt = {};
    // Unavailable: the server's own words, when `error` says them otherwise
    // (for the log only).
    QString detail = {};
    // Found: what the catalogue's row held that could not be used (for the log).
    QString note = {};
    // How the terminal says the description, where the catalogue has a spoken
    // form of it (descricao_falada).
    QString spokenDescription = {};
};

// The display's width: its two lines hold 20 characters each.
constexpr int MaxDisplayColumns = 20;
// What of a description is read and shown, in parts of a display line each:
// a longer one (a store's system gone wrong, a forged row) is cut there.
constexpr int MaxDescriptionColumns = 10 * MaxDisplayColumns;

// What the display shows at once.
struct Screen
{
    QString line1;
    QString line2;

    bool operator==(const Screen &) const = default;
};

// The two display lines for a finished code: description and price when
// found; otherwise "Cod:" and the code over why there is no price. Line 2
// starts with the price the customer pays. More screens may follow, one a
// second: the further parts of a description wider than the display (cut
// between words, over the same line 2), a promotion's usual price and last
// day, the price per unit of measure.
struct TerminalLines
{
    QString line1;
    QString line2;
    QList<Screen> later = {};

    bool operator==(const TerminalLines &) const = default;
};

// The two idle messages the head office set for a store.
struct IdleMessages
{
    QString first, second;

    bool operator==(const IdleMessages &) const = default;
};

// What the catalogue holds, for the operator: its products and when it was
// last written (invalid when the catalogue does not say).
struct CatalogSummary
{
    qint64 products = -1; // -1: could not be counted
    QDateTime updated;
    QString problem = {};                                // why the catalogue cannot be read now; empty when it can
    std::optional<IdleMessages> messages = std::nullopt; // none: the catalogue sets none
};

Q_DECLARE_METATYPE(Lookup)
Q_DECLARE_METATYPE(CatalogSummary)

// A lookup given up on: no answer within the time a customer waits.
Lookup unanswered();

// The store card's name as the display shows it beside its price.
inline const QString DefaultCardName = QStringLiteral("Cartao");
TerminalLines linesFor(const QString &typedCode, const Lookup &lookup, const QString &cardName = DefaultCardName);

// What a store's system or its operator wrote is text for the display, never
// a command to the terminal: control characters (a backspace, an escape, a
// NUL that would cut the line) show as blanks.
QString displayText(const QString &text);

// A description as the display shows it: parts of at most 20 columns, cut
// between words (a word wider than the display is cut where it must), with
// control characters as blanks.
QStringList descriptionParts(const QString &description);

// While the answer is awaited, and when it never comes.
TerminalLines waitingLines(const QString &typedCode);
TerminalLines unavailableLines(const QString &typedCode);
