/*
 * Turns the CSV text of a store's product export into checked rows, then writes those rows out as
 * a complete new catalogue in SQLite or PostgreSQL. checkProducts passes the records to
 * checkRecord, which gives back a row or a problem with its line, and then sorts the rows by code
 * and drops repeats. The writers count on that result: unique codes, in key order, with no control
 * characters in the descriptions. tableColumns decides for both databases which columns exist, and
 * its order ties declarations to values. Both writers fill a new file or table beside the live one
 * and replace the old catalogue once the load has succeeded, so a failed load leaves it as it was.
 */
#include "importer.h"

#include "catalogreplace.h"
#include "catalogsource.h"
#include "exportcolumns.h"
#include "base/lockedfile.h"
#include "formato.h"
#include "lookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Free functions have no tr() of their own, so this one fixes the translation context to
// "Importer".
QString tr(const char *text)
{
    return QCoreApplication::translate("Importer", text);
}

// Digits with at most one decimal separator and thousands separators between
// groups of three.
std::optional<qint64> centsFromDigits(QStringView number, QChar decimal, QString &why)
{
    const QChar thousands = decimal == u',' ? u'.' : u',';
    // Keeps units * 100 plus up to 99 cents within qint64. The digit loop tests against this
    // before it multiplies, so units cannot overflow on a long run of digits.
    constexpr qint64 largestUnits = std::numeric_limits<qint64>::max() / 100 - 1;
    qint64 units = 0, fraction = 0;
    int unitDigits = 0, decimals = 0;
    int group = -1; // digits since the last thousands separator; -1 before the first
    bool inFraction = false;
    for (const QChar c : number) {
        if (c >= u'0' && c <= u'9') {
            const int digit = c.unicode() - u'0';
            if (inFraction) {
                if (++decimals > 2) {
                    why = tr("mais de dois decimais");
                    return std::nullopt;
                }
                fraction = fraction * 10 + digit;
            } else if (units > (largestUnits - digit) / 10) {
                why = tr("não é um número");
                return std::nullopt;
            } else {
                units = units * 10 + digit;
                ++unitDigits;
                // Counting starts at the first thousands separator, so the digits before it are
                // not held to a group of three.
                group += group >= 0 ? 1 : 0;
            }
        } else if (!inFraction && (c == thousands || c == decimal)) {
            // A separator closes the group before it. With a decimal comma, "1.234,56" reaches the
            // comma with group at 3 and passes, while "12.34,5" reaches it with 2 and is refused.
            // A thousands mark needs a digit before it; a decimal mark does not, so ",50" is 50
            // cents.
            if ((c == thousands && unitDigits == 0) || (group >= 0 && group != 3)) {
                why = tr("separador de milhar fora do lugar");
                return std::nullopt;
            }
            // Back to -1 at the decimal mark, so the check after the loop does not take the
            // decimals for a thousands group. Once in the fraction, another separator falls to the
            // last branch and is refused.
            group = c == thousands ? 0 : -1;
            inFraction = c == decimal;
        } else {
            why = tr("não é um número");
            return std::nullopt;
        }
    }
    // The end of the text closes a group too: "1.234.56" has dots as thousands and ends with a
    // group of 2.
    if (group >= 0 && group != 3) {
        why = tr("separador de milhar fora do lugar");
        return std::nullopt;
    }
    // A lone separator gets this far without a digit having been read.
    if (unitDigits == 0 && decimals == 0) {
        why = tr("não é um número");
        return std::nullopt;
    }
    // A single decimal means tens of cents: "1,5" has fraction 5 and gives 150. "5," has no
    // decimals and gives 500.
    return units * 100 + (decimals == 1 ? fraction * 10 : fraction);
}

// Which of ',' and '.' is the decimal separator: the last one when both come.
// Alone, a single ',' is decimal (Brazilian prices), as is a single '.' unless
// exactly three digits follow it ("1.234" is a thousand); a mark that comes more
// than once separates thousands.
QChar decimalSeparatorOf(QStringView number)
{
    const qsizetype comma = number.lastIndexOf(u','), dot = number.lastIndexOf(u'.');
    // "1.234,56" gives the comma and "1,234.56" the dot.
    if (comma >= 0 && dot >= 0)
        return comma > dot ? u',' : u'.';
    // A single comma stays decimal even before three digits, so "1,234" is refused later for
    // having too many decimals. "1,234,567" returns the dot, which makes its commas thousands
    // separators.
    if (comma >= 0)
        return number.count(u',') == 1 ? u',' : u'.';
    // The subtraction counts the characters after the dot: "1.50" has 2 and the dot is decimal;
    // "1.234" has 3, falls through to the comma and is read as 1234 units.
    if (dot >= 0 && number.count(u'.') == 1 && number.size() - dot - 1 != 3)
        return u'.';
    return u',';
}

// Orders codes as text (so rows go into the table in its key's order) with an
// integer: the digits left-aligned in 14 places, then the length.
quint64 textOrder(const QString &code)
{
    // Expects digits only, as checkRecord passes it. "12" and "120" both fill up to
    // 12000000000000, and the length then puts "12" first, as text comparison would; "2" comes
    // after both.
    quint64 key = 0;
    for (int i = 0; i < MaxCodeDigits; ++i)
        key = key * 10 + (i < code.size() ? code[i].unicode() - u'0' : 0);
    // The factor 16 leaves room for a length up to 15 below the digits, so the length decides only
    // between codes whose padded digits are equal.
    return key * 16 + static_cast<quint64>(code.size());
}

// The first control character in the text (a tab, a line break, an escape, a
// NUL...), which would reach a terminal as a command rather than as text.
std::optional<QChar> controlIn(QStringView text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return c;
    }
    return std::nullopt;
}

// A negative column means the export has no such column; callers see the same empty view as for a
// blank field. The column must be within the record, which checkRecord tests before it reads
// fields. The view borrows the record's text.
QStringView fieldAt(const CsvRecord &record, int column)
{
    return column >= 0 ? record.fields[column].trimmed() : QStringView();
}

// "0,5", "500", "1.5": in thousandths. Empty when it is no such number.
std::optional<qint64> thousandthsOf(QStringView text)
{
    // Both marks count as decimal here, with no thousands separators: "1.500" is one and a half,
    // unlike in a price.
    const QString number = text.toString().replace(u',', u'.');
    const qsizetype point = number.indexOf(u'.');
    const QString units = point < 0 ? number : number.left(point);
    const QString fraction = point < 0 ? QString() : number.mid(point + 1);
    const auto digits = [](const QString &s) {
        return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // Nine digits of units keep the product below within qint64. A second separator ends up in the
    // fraction and fails the digit test, and ",5" is refused for its empty units.
    if (units.isEmpty() || units.size() > 9 || fraction.size() > 3 || !digits(units) || !digits(fraction))
        return std::nullopt;
    // The fraction is filled with zeros on the right to three digits: "0,5" becomes 0 * 1000 +
    // 500, and "500" has an empty fraction that becomes "000", giving 500000.
    return units.toLongLong() * 1000 + fraction.leftJustified(3, u'0').toLongLong();
}

// A promotion's price and days, all three or none; the unit of sale and its
// content. Empty reason when they are good or absent.
bool readOffer(const CsvRecord &record, const ExportColumns &columns, ProductRow &row, QString &why)
{
    const QStringView promoPrice = fieldAt(record, columns.promotionPrice);
    const QStringView first = fieldAt(record, columns.promotionFirst), last = fieldAt(record, columns.promotionLast);
    // One filled field is enough to demand the other two, so a half-written promotion rejects the
    // row rather than being dropped unnoticed.
    if (!promoPrice.isEmpty() || !first.isEmpty() || !last.isEmpty()) {
        QString priceWhy;
        const std::optional<qint64> cents = parsePriceCents(promoPrice, &priceWhy);
        // Built before the checks, with 0 standing in for an unreadable price; it reaches the row
        // only in the last branch, when price and dates have all passed.
        const Promotion promotion{cents.value_or(0), dayFromText(first), dayFromText(last)};
        if (!cents)
            why = tr("preço promocional \"%1\": %2").arg(promoPrice, priceWhy);
        else if (!promotion.firstDay.isValid() || !promotion.lastDay.isValid())
            why = tr("a promoção precisa do primeiro e do último dia, como 01/12/2026: \"%1\" e \"%2\"").arg(first, last);
        else if (promotion.lastDay < promotion.firstDay)
            why = tr("a promoção termina (%1) antes de começar (%2)").arg(last, first);
        else
            row.promotion = promotion;
        // Success is judged by the reason still being empty, here and at the end, so the caller
        // must pass in an empty one.
        if (!why.isEmpty())
            return false;
    }
    const QStringView unit = fieldAt(record, columns.unit), content = fieldAt(record, columns.content);
    if (unit.isEmpty() && content.isEmpty())
        return true;
    // A unit with no content means one whole unit, 1000 thousandths.
    const std::optional<qint64> milli = content.isEmpty() ? std::optional<qint64>(1000) : thousandthsOf(content);
    // Unreadable content goes on as 0, so the unit is still checked first and a bad unit is the
    // one reported. The test for zero comes after unitOfSale, so it applies to the amount that
    // will be stored.
    qint64 converted = milli.value_or(0);
    const QString sold = unitOfSale(unit.toString(), converted);
    if (sold.isEmpty())
        why = tr("unidade \"%1\": use kg, g, l, ml, m, cm ou un").arg(unit);
    else if (!milli || converted <= 0)
        why = tr("conteúdo \"%1\" não é um número maior que zero, como 0,5 ou 500").arg(content);
    else
        row.measure = {sold, converted};
    return why.isEmpty();
}

// Gives a row, or nothing with the problem's line and reason filled in. The first failed check
// ends the work, so a record yields at most one problem.
std::optional<ProductRow> checkRecord(const CsvRecord &record, const ExportColumns &columns, RowProblem &problem)
{
    problem.line = record.line;
    if (!record.problem.isEmpty()) {
        problem.reason = record.problem;
        return std::nullopt;
    }
    for (const QStringView field : record.fields) {
        if (field.contains(NotUtf8)) {
            problem.reason = tr("bytes que não são UTF-8, num arquivo em UTF-8 (salve o arquivo todo em UTF-8)");
            return std::nullopt;
        }
    }
    // Must come before fields are read by column number below, since a short record would be
    // indexed past its end.
    if (!columns.fits(record.fields.size())) {
        // Columns are numbered from zero, so the widest one plus 1 is the count the header asks
        // for.
        problem.reason = columns.named
            ? tr("a linha tem %1 colunas, e o cabeçalho pede ao menos %2").arg(record.fields.size()).arg(columns.widest() + 1)
            : tr("esperadas 3 colunas (código, descrição, preço), há %1").arg(record.fields.size());
        return std::nullopt;
    }
    const QStringView typed = record.fields[columns.code].trimmed();
    const QString code = normalizedCode(typed);
    if (code.isEmpty()) {
        problem.reason = tr("código \"%1\" não tem de 1 a %2 dígitos (fora zeros à esquerda)").arg(typed).arg(MaxCodeDigits);
        return std::nullopt;
    }
    // Copied out of the view, so the row keeps its text independently of the CSV buffer.
    const QString description = record.fields[columns.description].trimmed().toString();
    if (description.isEmpty()) {
        problem.reason = tr("descrição vazia");
        return std::nullopt;
    }
    const QString shortDescription =
        columns.shortDescription >= 0 ? record.fields[columns.shortDescription].trimmed().toString() : QString();
    // Joined so that one scan covers both texts. appendCopyValue also depends on this check: a tab
    // or line break left inside a description would split a COPY row.
    if (const std::optional<QChar> control = controlIn(description + shortDescription)) {
        // Four hexadecimal digits, padded with zeros: a tab inside the text is reported as U+0009.
        problem.reason = tr("descrição com um caractere de controle (U+%1), que o terminal tomaria por um comando")
                             .arg(control->unicode(), 4, 16, QLatin1Char('0'));
        return std::nullopt;
    }
    QString why;
    const std::optional<qint64> price = parsePriceCents(record.fields[columns.price], &why);
    if (!price) {
        problem.reason = tr("preço \"%1\": %2").arg(record.fields[columns.price].trimmed(), why);
        return std::nullopt;
    }
    // Filled by position, so it must follow the field order of ProductRow. The two empty braces
    // are the promotion and the measure, which readOffer sets when the record has them.
    ProductRow row{code, description, *price, shortDescription, {}, {}, record.line, textOrder(code)};
    if (!readOffer(record, columns, row, problem.reason))
        return std::nullopt;
    return row;
}

// Leaves out the code, which the caller has already compared, and the line, which differs between
// two copies of the same product.
bool sameData(const ProductRow &a, const ProductRow &b)
{
    const auto promotion = [](const ProductRow &row) {
        // A missing promotion becomes -1 with null dates, which no real promotion equals, since
        // negative prices are refused.
        return row.promotion ? std::tuple(row.promotion->priceCents, row.promotion->firstDay, row.promotion->lastDay)
                             : std::tuple(qint64(-1), QDate(), QDate());
    };
    return a.description == b.description && a.priceCents == b.priceCents && a.shortDescription == b.shortDescription
           && promotion(a) == promotion(b) && a.measure.unit == b.measure.unit
           && a.measure.contentMilli == b.measure.contentMilli;
}

constexpr std::size_t longDescriptionsListed = 5;

// The rows whose description is wider than the display, with no short one:
// how many, and the first few in line order.
void countLongDescriptions(CheckedProducts &checked)
{
    std::vector<RowProblem> &first = checked.firstLongDescriptions;
    const auto byLine = [](const RowProblem &a, const RowProblem &b) { return a.line < b.line; };
    // Rows come in code order here, not line order, hence the sorted insertion below. The raw
    // length is tested first because simplified() never lengthens a text, so a short one needs no
    // new string.
    for (const ProductRow &row : checked.rows) {
        // Words joined by one blank, as the display shows them (a description
        // holds no control characters by now).
        if (row.description.size() <= MaxDisplayColumns || !row.shortDescription.isEmpty()
            || row.description.simplified().size() <= MaxDisplayColumns)
            continue;
        ++checked.longDescriptions;
        // With the list full, a later line could not enter it. The row has been counted by now, so
        // the total stays complete.
        if (first.size() == longDescriptionsListed && row.line > first.back().line)
            continue;
        first.insert(std::upper_bound(first.begin(), first.end(), RowProblem{row.line, {}}, byLine),
                     {row.line, row.description});
        if (first.size() > longDescriptionsListed)
            first.pop_back();
    }
}

// A bad code alone is not enough: in "abc;Arroz;5,00" the price still reads as a price, so the
// record is treated as data and its code is reported. With fewer than three fields there is no
// price to consult.
bool looksLikeHeader(const CsvRecord &record)
{
    return !record.fields.isEmpty() && normalizedCode(record.fields[0].trimmed()).isEmpty()
           && (record.fields.size() < 3 || !parsePriceCents(record.fields[2]));
}

} // namespace

std::optional<qint64> parsePriceCents(QStringView text, QString *why)
{
    QString ignored;
    // Lets the rest write a reason unconditionally when the caller passed no place for one. On
    // success the reason is left as it was.
    QString &reason = why ? *why : ignored;
    QStringView number = text.trimmed();
    if (number.startsWith(u"R$"))
        number = number.sliced(2).trimmed();
    // Declared outside the block because number becomes a view into it and is read until the end.
    // "R$ 1 234,50" becomes "1234,50" and gives 123450.
    QString withoutBlanks;
    if (number.contains(u' ')) {
        withoutBlanks = number.toString().remove(u' ');
        number = withoutBlanks;
    }
    // Tested after the currency sign is gone, so "R$ -5" gets this reason too rather than the
    // general one for a non-number.
    if (number.startsWith(u'-')) {
        reason = tr("negativo");
        return std::nullopt;
    }
    if (number.isEmpty()) {
        reason = tr("vazio");
        return std::nullopt;
    }
    const std::optional<qint64> cents = centsFromDigits(number, decimalSeparatorOf(number), reason);
    if (cents && *cents > MaxPriceCents) {
        reason = tr("acima de %1, o maior que o terminal mostra").arg(formattedPrice(MaxPriceCents));
        return std::nullopt;
    }
    return cents;
}

CheckedProducts checkProducts(QStringView csvText)
{
    CheckedProducts checked;
    // Line breaks plus one estimates the records, the last line perhaps having no break, so the
    // vector seldom has to grow.
    checked.rows.reserve(static_cast<std::size_t>(csvText.count(u'\n')) + 1);
    bool first = true;
    ExportColumns columns;
    QString headerProblem;
    int headerLine = 1;
    readCsvRecords(csvText, detectSeparator(csvText), [&](const CsvRecord &record) {
        // True for the first record alone. It may be a header that names the columns, a header
        // with a fault, or a plain heading to skip while the default columns stay; otherwise it
        // goes on below as data.
        if (std::exchange(first, false)) {
            headerLine = record.line;
            if (const std::optional<ExportColumns> named = ExportColumns::fromHeader(record, headerProblem)) {
                columns = *named;
                return;
            }
            if (!headerProblem.isEmpty() || looksLikeHeader(record))
                return;
        }
        // A faulty header leaves the columns unknown, so the remaining records are passed over
        // instead of each adding a misleading problem.
        if (!headerProblem.isEmpty())
            return;
        RowProblem problem;
        if (std::optional<ProductRow> row = checkRecord(record, columns, problem))
            checked.rows.push_back(std::move(*row));
        else
            checked.problems.push_back(problem);
    });

    // Returns the header's problem alone, with no rows.
    if (!headerProblem.isEmpty())
        return {{}, {{headerLine, headerProblem}}};

    // In place: a million rows are not copied again.
    std::vector<ProductRow> &rows = checked.rows;
    // The line breaks ties between equal codes, so the earliest occurrence comes first and is the
    // one kept.
    std::sort(rows.begin(), rows.end(), [](const ProductRow &a, const ProductRow &b) {
        return a.order != b.order ? a.order < b.order : a.line < b.line;
    });
    // rows[0, kept) holds the distinct codes so far. With codes 5, 5, 7 the second 5 is skipped
    // and 7 moves into slot 1. Equal codes are neighbours after the sort, so comparing with the
    // last kept row is enough.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (kept > 0 && rows[kept - 1].code == rows[i].code) {
            const ProductRow &first = rows[kept - 1];
            // An exact repeat is dropped silently. A conflicting one is reported against the line
            // it repeats, and the first row stays.
            if (!sameData(first, rows[i]))
                checked.problems.push_back({rows[i].line, tr("código %1 já está na linha %2, com outros dados")
                                                              .arg(rows[i].code)
                                                              .arg(first.line)});
            continue;
        }
        // Until the first repeat both positions are the same, and a row must not be moved onto
        // itself.
        if (kept != i)
            rows[kept] = std::move(rows[i]);
        ++kept;
    }
    rows.resize(kept);
    // Waits until repeats are gone, so a product listed twice counts once.
    countLongDescriptions(checked);
    // Conflicts were added in code order after the other problems, so line order has to be
    // restored.
    std::sort(checked.problems.begin(), checked.problems.end(),
              [](const RowProblem &a, const RowProblem &b) { return a.line < b.line; });
    return checked;
}

namespace {

// With all nine optional and fixed columns a full statement binds 900 values. SQLite limits the
// parameters of a statement, so check that limit before raising this or adding columns.
constexpr int rowsPerInsert = 100;

// One column of the new table: how it is declared, and a row's value in it.
struct TableColumn
{
    QString declared;
    std::function<QVariant(const ProductRow &)> value;
};

// An empty QVariant is stored as NULL, which keeps "no value" apart from an empty text.
QVariant nullIfEmpty(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The three columns every catalogue has, and the optional ones the rows use:
// short descriptions, promotions, measures.
std::vector<TableColumn> tableColumns(const std::vector<ProductRow> &rows)
{
    // The order here is the order of the values in INSERT and COPY, neither of which names its
    // columns. A new column needs both its declaration and its value in the same entry.
    std::vector<TableColumn> columns{
        {QStringLiteral("codigo TEXT NOT NULL"), [](const ProductRow &row) { return QVariant(row.code); }},
        {QStringLiteral("descricao TEXT NOT NULL"), [](const ProductRow &row) { return QVariant(row.description); }},
        {QStringLiteral("preco_centavos BIGINT NOT NULL CHECK (preco_centavos >= 0)"),
         [](const ProductRow &row) { return QVariant(row.priceCents); }}};
    const auto any = [&rows](auto has) { return std::any_of(rows.cbegin(), rows.cend(), has); };
    if (any([](const ProductRow &row) { return !row.shortDescription.isEmpty(); }))
        columns.push_back({QStringLiteral("descricao_reduzida TEXT"),
                           [](const ProductRow &row) { return nullIfEmpty(row.shortDescription); }});
    if (any([](const ProductRow &row) { return row.promotion.has_value(); })) {
        // Builds the value function for either date from a pointer to its member. ISO text such as
        // 2026-12-01 sorts as text in date order.
        const auto day = [](QDate Promotion::*which) {
            return [which](const ProductRow &row) {
                return row.promotion ? QVariant((*row.promotion.*which).toString(Qt::ISODate)) : QVariant();
            };
        };
        columns.push_back({QStringLiteral("preco_promocional_centavos BIGINT CHECK (preco_promocional_centavos >= 0)"),
                           [](const ProductRow &row) {
                               return row.promotion ? QVariant(row.promotion->priceCents) : QVariant();
                           }});
        columns.push_back({QStringLiteral("promocao_inicio TEXT"), day(&Promotion::firstDay)});
        columns.push_back({QStringLiteral("promocao_fim TEXT"), day(&Promotion::lastDay)});
    }
    if (any([](const ProductRow &row) { return !row.measure.unit.isEmpty(); })) {
        columns.push_back({QStringLiteral("unidade TEXT"), [](const ProductRow &row) { return nullIfEmpty(row.measure.unit); }});
        columns.push_back({QStringLiteral("conteudo_milesimos BIGINT"), [](const ProductRow &row) {
                               // The content means nothing without its unit, so both are NULL
                               // together.
                               return row.measure.unit.isEmpty() ? QVariant() : QVariant(row.measure.contentMilli);
                           }});
    }
    return columns;
}

// For two rows of three columns it ends in "(?,?,?),(?,?,?)". The table name goes in unquoted, so
// it must be a plain identifier; the caller passes a fixed one.
QString insertStatement(const QString &table, int rows, std::size_t width)
{
    QStringList marks;
    for (std::size_t i = 0; i < width; ++i)
        marks << QStringLiteral("?");
    const QString row = u'(' + marks.join(u',') + u')';
    QStringList values;
    for (int i = 0; i < rows; ++i)
        values << row;
    return QStringLiteral("INSERT INTO %1 VALUES ").arg(table) + values.join(u',');
}

// Inserts rows [first, first + count) with one statement; empty, or the error.
QString insertRows(QSqlQuery &statement, const std::vector<ProductRow> &rows, std::size_t first, int count,
                   const std::vector<TableColumn> &columns)
{
    // Runs on across rows: with 5 columns, row 2 starts at placeholder 10. The statement must have
    // been prepared for exactly count rows and this many columns.
    int at = 0;
    for (int i = 0; i < count; ++i) {
        for (const TableColumn &column : columns)
            statement.bindValue(at++, column.value(rows[first + i]));
    }
    return statement.exec() ? QString() : statement.lastError().text();
}

// Creates `table` and loads the rows into it, in the connection's open
// transaction. Many rows a statement: the cost of a statement is paid once for all.
QString loadTable(QSqlDatabase &db, const QString &table, const std::vector<ProductRow> &rows, const Progress &progress)
{
    QSqlQuery sql(db);
    const std::vector<TableColumn> columns = tableColumns(rows);
    QStringList declared;
    for (const TableColumn &column : columns)
        declared << column.declared;
    // Rows arrive in the key's order: the table is its index.
    declared << QStringLiteral("CONSTRAINT %1_pkey PRIMARY KEY (codigo)").arg(table);
    if (!sql.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, declared.join(QStringLiteral(", ")))))
        return sql.lastError().text();
    QSqlQuery batch(db);
    // Prepared once and run again with new values for each full batch; 250 rows take two runs, and
    // the remaining 50 need a shorter statement of their own.
    batch.prepare(insertStatement(table, rowsPerInsert, columns.size()));
    const std::size_t total = rows.size();
    std::size_t done = 0;
    for (; done + rowsPerInsert <= total; done += rowsPerInsert) {
        if (QString error = insertRows(batch, rows, done, rowsPerInsert, columns); !error.isEmpty())
            return error;
        // Reports once in 64 batches, or 6400 rows, starting with zero.
        if (progress && done % (rowsPerInsert * 64) == 0)
            progress(static_cast<qint64>(done), static_cast<qint64>(total));
    }
    // Skipped when the rows divide evenly or there are none, since an INSERT with no value groups
    // is not valid SQL.
    if (done < total) {
        QSqlQuery last(db);
        last.prepare(insertStatement(table, static_cast<int>(total - done), columns.size()));
        if (QString error = insertRows(last, rows, done, static_cast<int>(total - done), columns); !error.isEmpty())
            return error;
    }
    return {};
}

// Runs `work` on a SQLite connection of its own to the file; empty, or the error.
QString withSqliteFile(const QString &path, const std::function<QString(QSqlDatabase &)> &work)
{
    // A fixed name, and Qt replaces a connection added again under the same name, so two calls
    // must not overlap.
    const QString connection = QStringLiteral("importer");
    QString error;
    {
        // Lives in an inner block so that this handle is gone before removeDatabase, which expects
        // no use of the connection to remain. For the same reason, work must not keep queries
        // after it returns.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        error = db.open() ? work(db) : db.lastError().text().trimmed();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return error;
}

QString fillSqliteFile(const QString &path, const std::vector<ProductRow> &rows, const Progress &progress)
{
    return withSqliteFile(path, [&](QSqlDatabase &db) {
        // The settings come before the transaction because SQLite does not change synchronous
        // inside one. The negative cache size is in KiB, so 65536 means 64 MiB. Without a journal
        // a failed load cannot be rolled back; writeSqliteCatalog deletes the file instead.
        QSqlQuery setup(db);
        // A fresh file that only becomes the catalogue once complete: no journal needed.
        for (const char *pragma : {"PRAGMA journal_mode = OFF", "PRAGMA synchronous = OFF",
                                   "PRAGMA locking_mode = EXCLUSIVE", "PRAGMA cache_size = -65536"})
            setup.exec(QString::fromLatin1(pragma));
        // One transaction for the whole load, so SQLite does not commit after each statement. On
        // an error it is left uncommitted.
        db.transaction();
        QString error = loadTable(db, QStringLiteral("produtos"), rows, progress);
        if (error.isEmpty() && !db.commit())
            error = db.lastError().text();
        return error;
    });
}

// The file a catalogue path names: for a link, the file it leads to, which is
// replaced while the link stays. Empty, with the reason, when there is none.
QString fileBehind(const QString &given, QString &why)
{
    const QFileInfo info(given);
    // A plain path is returned even if nothing exists there yet, which lets a first import create
    // the catalogue.
    if (!info.isSymLink())
        return given;
    const QString file = info.canonicalFilePath();
    if (file.isEmpty())
        why = tr("%1 é um link para %2, que não existe").arg(given, info.symLinkTarget());
    return file;
}

constexpr int temporaryNameLetters = 6; // QTemporaryFile's XXXXXX
const QString newFileSuffix = QStringLiteral(".novo");

QString newFilePrefix(const QFileInfo &target)
{
    // For produtos.db the full name looks like .produtos.db.a1B2c3.novo. removeLeftovers
    // recognises files by this same shape, so the two must change together.
    return QStringLiteral(".") + target.fileName() + u'.';
}

// The new files that imports of this catalogue left beside it when they were
// killed, unless an import still running holds them.
void removeLeftovers(const QFileInfo &target)
{
    const QDir folder = target.absoluteDir();
    const QString prefix = newFilePrefix(target);
    // Hidden must be asked for, because the names begin with a dot.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // The exact length keeps catalogues with similar names apart: for a catalogue "a", the
        // file .a.b.a1B2c3.novo has the right start and end but is two characters too long, and
        // belongs to "a.b".
        if (!name.startsWith(prefix) || !name.endsWith(newFileSuffix)
            || name.size() != prefix.size() + temporaryNameLetters + newFileSuffix.size())
            continue;
        LockedFile leftover;
        if (leftover.lock(folder.filePath(name), LockedFile::Mark::Untouched) == LockedFile::Result::Locked)
            QFile::remove(folder.filePath(name));
    }
}

// A new file of a unique name beside the catalogue, closed: a temporary file
// object would keep it open until its end, and Windows renames no file held
// open. Empty, with the reason, when it cannot be made.
QString newFileBeside(const QFileInfo &target, QString &why)
{
    // Made in the target's own folder, so that taking its place needs no copy between file
    // systems.
    QTemporaryFile file(target.absolutePath() + u'/' + newFilePrefix(target) + QString(temporaryNameLetters, u'X')
                        + newFileSuffix);
    if (!file.open()) {
        why = tr("não foi possível criar um arquivo em %1: %2").arg(target.absolutePath(), file.errorString());
        return {};
    }
    // The file has to outlive this object, which closes it on return. From here on the caller must
    // remove it if the import fails.
    file.setAutoRemove(false);
    return file.fileName();
}

QString writeSqliteCatalog(const std::vector<ProductRow> &rows, const QString &given, const Progress &progress)
{
    QString why;
    const QString target = fileBehind(given, why);
    if (target.isEmpty())
        return why;
    const QFileInfo targetInfo(target);
    // Runs on the resolved target, since new files are made beside the real file and not beside a
    // link to it.
    removeLeftovers(targetInfo);
    const QString path = newFileBeside(targetInfo, why);
    if (path.isEmpty())
        return why;
    bool placed = false;
    // Covers each early return below. The lock is declared after this guard and so is released
    // first, before the file is removed.
    const auto removeUnlessPlaced = qScopeGuard([&] {
        if (!placed)
            QFile::remove(path);
    });
    LockedFile held; // not a leftover while this import runs
    held.lock(path, LockedFile::Mark::Untouched);

    if (QString error = fillSqliteFile(path, rows, progress); !error.isEmpty())
        return tr("não foi possível escrever %1: %2").arg(path, error);
    // Done while the old file is still at the target, before the next step puts the new one in its
    // place.
    if (QString error = keepAccess(path, target); !error.isEmpty())
        return error;
    if (QString error = replaceCatalogFile(path, target); !error.isEmpty())
        return error;
    placed = true; // it is the catalogue now
    return {};
}

// A value as COPY's text format writes it: \\N for none, and the backslash
// escaped (the checks leave no tab or line break in a row's text).
void appendCopyValue(QByteArray &out, const QVariant &value)
{
    // A missing value must differ from an empty text, which COPY writes as nothing between two
    // tabs.
    if (value.isNull()) {
        out += "\\N";
        return;
    }
    const QByteArray text = value.toString().toUtf8();
    if (!text.contains('\\')) {
        out += text;
        return;
    }
    // Going byte by byte is correct in UTF-8, where no byte of a longer character equals a
    // backslash. Left unescaped, a description of \N would be loaded as NULL.
    for (const char c : text) {
        if (c == '\\')
            out += '\\';
        out += c;
    }
}

// The rows as COPY's text format, a chunk at a time.
class CopyRows
{
public:
    // Keeps references, so the rows, the columns and the progress function must outlive this
    // object.
    CopyRows(const std::vector<ProductRow> &rows, const std::vector<TableColumn> &columns, const Progress &progress)
        : m_rows(rows), m_columns(columns), m_progress(progress)
    {
    }

    // Each call continues at m_next, where the last one stopped. After the last row it leaves the
    // chunk empty and still returns true.
    bool operator()(QByteArray &chunk)
    {
        constexpr qsizetype chunkBytes = 256 * 1024;
        chunk.clear();
        // The size is tested between rows, so a row is never split and a chunk may run over the
        // limit by part of one row.
        for (; m_next < m_rows.size() && chunk.size() < chunkBytes; ++m_next) {
            for (std::size_t c = 0; c < m_columns.size(); ++c) {
                if (c > 0)
                    chunk += '\t';
                appendCopyValue(chunk, m_columns[c].value(m_rows[m_next]));
            }
            chunk += '\n';
        }
        if (m_progress)
            m_progress(static_cast<qint64>(m_next), static_cast<qint64>(m_rows.size()));
        return true;
    }

private:
    const std::vector<ProductRow> &m_rows;
    const std::vector<TableColumn> &m_columns;
    const Progress &m_progress;
    std::size_t m_next = 0;
};

constexpr int importConnectMs = 10000;

// Loads a fresh table beside the live one with COPY, then swaps them in one
// short transaction: lookups wait at most for the swap, and see either
// catalogue. Who may read the catalogue now may read the new one.
QString writePostgresCatalog(const std::vector<ProductRow> &rows, const CatalogSource &server, const Progress &progress)
{
    // Fixed, so that an import can find and drop the table a dead one left.
    const QString staging = QStringLiteral("produtos_importacao");
    PgConnection db(server.params);
    if (!db.open(importConnectMs))
        return tr("o servidor de %1 não aceitou a conexão: %2").arg(server.shown, db.error());
    CatalogRows result;
    const auto run = [&](const QString &statement) { return db.run(statement, {}, result, -1); };
    // The error is read first, before the clean-up statements run on the same connection. ROLLBACK
    // must precede DROP: PostgreSQL refuses further commands in a failed transaction, and a
    // staging table already committed survives the rollback.
    const auto failed = [&] {
        const QString error = db.error();
        run(QStringLiteral("ROLLBACK"));
        run(QStringLiteral("DROP TABLE IF EXISTS %1").arg(staging));
        return error;
    };
    const std::vector<TableColumn> columns = tableColumns(rows);
    QStringList declared;
    for (const TableColumn &column : columns)
        declared << column.declared;
    // Handed over by reference below, so the read position stays in this one object.
    CopyRows copy(rows, columns, progress);
    // The live table is not touched in this transaction, so lookups go on during the load. The key
    // is added after COPY, which builds its index once instead of updating it for each row; a
    // repeated code would fail there. COMMIT ends the long part before the swap takes its locks.
    if (!run(QStringLiteral("DROP TABLE IF EXISTS %1").arg(staging)) // left by an import that died
        || !run(QStringLiteral("BEGIN"))
        || !run(QStringLiteral("CREATE TABLE %1 (%2)").arg(staging, declared.join(QStringLiteral(", "))))
        || !db.copyIn(QStringLiteral("COPY %1 FROM STDIN").arg(staging), std::ref(copy))
        || !run(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %1_pkey PRIMARY KEY (codigo)").arg(staging))
        || !run(QStringLiteral("COMMIT")))
        return failed();

    CatalogRows readers;
    // Asked before the swap because the grants vanish with the dropped table. quote_ident returns
    // each role ready to be put into a GRANT statement.
    if (!db.run(QStringLiteral("SELECT DISTINCT quote_ident(grantee) FROM information_schema.role_table_grants "
                               "WHERE table_name = 'produtos' AND table_schema = current_schema() "
                               "AND privilege_type = 'SELECT' AND grantee <> current_user"),
                {}, readers, -1))
        return failed();
    // The old table goes first, to free its name and that of its key. The key is renamed as well,
    // since an index name is unique within a schema and the next import will need the staging one
    // again.
    QStringList swap{QStringLiteral("BEGIN"), QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(staging),
                     QStringLiteral("DROP TABLE IF EXISTS produtos"),
                     QStringLiteral("ALTER TABLE %1 RENAME TO produtos").arg(staging),
                     QStringLiteral("ALTER TABLE produtos RENAME CONSTRAINT %1_pkey TO produtos_pkey").arg(staging)};
    // Granted inside the same transaction, so the new table is not visible to these roles before
    // they may read it.
    for (const QVariantList &reader : std::as_const(readers))
        swap << QStringLiteral("GRANT SELECT ON produtos TO %1").arg(reader.value(0).toString());
    swap << QStringLiteral("COMMIT");
    for (const QString &statement : std::as_const(swap)) {
        // PostgreSQL undoes DROP and RENAME on rollback, so a failure before the commit brings the
        // old catalogue back.
        if (!run(statement))
            return failed();
    }
    return {};
}

} // namespace

// Returns an empty text on success, or the reason. The rows must have unique codes, as
// checkProducts leaves them, because both tables make the code their primary key.
QString writeCatalog(const std::vector<ProductRow> &rows, const QString &target, const Progress &progress)
{
    const CatalogSource source = CatalogSource::parse(target);
    if (!source.error.isEmpty())
        return source.error;
    const QString error = source.kind == CatalogSource::Kind::SQLite ? writeSqliteCatalog(rows, target, progress)
                                                                     : writePostgresCatalog(rows, source, progress);
    // Closes the progress at the full count: the SQLite load reports only now and then and can end
    // between two reports.
    if (error.isEmpty() && progress)
        progress(static_cast<qint64>(rows.size()), static_cast<qint64>(rows.size()));
    return error;
}
