#include "catalogo/importacao/importer.h"

#include "catalogo/consulta/formato.h"
#include "catalogo/consulta/lookup.h"
#include "catalogo/importacao/catalogwriter.h"
#include "catalogo/importacao/tablecolumns.h"
#include "catalogo/importacao/utf8text.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Importer", text);
}

constexpr qint64 powerOfTen(int exponent)
{
    return exponent == 0 ? 1 : 10 * powerOfTen(exponent - 1);
}

// Digits with at most one decimal separator and thousands separators between
// groups of three, in units of 10^-`places`. A thousands separator after a
// lone zero ("0.500": half of something, or five hundred?) is refused.
std::optional<qint64> fixedPointFromDigits(QByteArrayView number, char decimal, int places, QString &why)
{
    const char thousands = decimal == ',' ? '.' : ',';
    const qint64 largestUnits = std::numeric_limits<qint64>::max() / powerOfTen(places) - 1;
    const qint64 safeUnits = largestUnits / 10 - 1; // below it, any digit more fits: no division a digit
    qint64 units = 0, fraction = 0;
    int unitDigits = 0, decimals = 0;
    int group = -1; // digits since the last thousands separator; -1 before the first
    bool inFraction = false;
    for (const char c : number) {
        if (c >= '0' && c <= '9') {
            const int digit = c - '0';
            if (inFraction) {
                if (++decimals > places) {
                    why = places == 2 ? tr("mais de dois decimais") : tr("mais de três decimais");
                    return std::nullopt;
                }
                fraction = fraction * 10 + digit;
            } else if (units >= safeUnits && units > (largestUnits - digit) / 10) {
                why = tr("não é um número");
                return std::nullopt;
            } else {
                units = units * 10 + digit;
                ++unitDigits;
                group += group >= 0 ? 1 : 0;
            }
        } else if (!inFraction && (c == thousands || c == decimal)) {
            if ((c == thousands && units == 0) || (group >= 0 && group != 3)) {
                why = tr("separador de milhar fora do lugar");
                return std::nullopt;
            }
            group = c == thousands ? 0 : -1;
            inFraction = c == decimal;
        } else {
            why = tr("não é um número");
            return std::nullopt;
        }
    }
    if (group >= 0 && group != 3) {
        why = tr("separador de milhar fora do lugar");
        return std::nullopt;
    }
    if (unitDigits == 0 && decimals == 0) {
        why = tr("não é um número");
        return std::nullopt;
    }
    return units * powerOfTen(places) + fraction * powerOfTen(places - decimals);
}

// Which of ',' and '.' is the decimal separator: the last one when both come.
// Alone, a single ',' is decimal (Brazilian prices), as is a single '.' unless
// exactly three digits follow it ("1.234" is a thousand); a mark that comes more
// than once separates thousands.
char decimalSeparatorOf(QByteArrayView number)
{
    qsizetype comma = -1, dot = -1, commas = 0, dots = 0; // the last of each, and how many, in one look
    for (qsizetype i = 0; i < number.size(); ++i) {
        if (number[i] == ',') {
            comma = i;
            ++commas;
        } else if (number[i] == '.') {
            dot = i;
            ++dots;
        }
    }
    if (comma >= 0 && dot >= 0)
        return comma > dot ? ',' : '.';
    if (comma >= 0)
        return commas == 1 ? ',' : '.';
    if (dot >= 0 && dots == 1 && number.size() - dot - 1 != 3)
        return '.';
    return ',';
}

QByteArrayView fieldAt(const CsvRecord &record, int column)
{
    return column >= 0 ? trimmedText(record.fields[column]) : QByteArrayView();
}

// A field's text, for what is said of it.
QString said(QByteArrayView field)
{
    return QString::fromUtf8(field);
}

// "0,5", "500", "1.000" (a thousand): in thousandths, read as prices are.
// Empty when it is no such number.
std::optional<qint64> thousandthsOf(QByteArrayView text)
{
    QString ignored;
    return text.startsWith('-') ? std::nullopt : fixedPointFromDigits(text, decimalSeparatorOf(text), 3, ignored);
}

// A promotion's price and days, all three or none; a promotional price of
// zero is no promotion. What cannot be read is left out of the row, and said.
QString readPromotion(const CsvRecord &record, const ExportColumns &columns, ProductRow &row)
{
    const QByteArrayView promoPrice = fieldAt(record, columns.promotionPrice);
    const QString first = said(fieldAt(record, columns.promotionFirst)),
                  last = said(fieldAt(record, columns.promotionLast));
    if (promoPrice.isEmpty() && first.isEmpty() && last.isEmpty())
        return {};
    QString priceWhy;
    const std::optional<qint64> cents = parsePriceCents(promoPrice, &priceWhy);
    const Promotion promotion{cents.value_or(0), promotionDay(first), promotionDay(last)};
    if (!cents)
        return tr("preço promocional \"%1\": %2").arg(said(promoPrice), priceWhy);
    if (*cents == 0)
        return {};
    if (!promotion.firstDay.isValid() || !promotion.lastDay.isValid())
        return tr("a promoção precisa do primeiro e do último dia, como 01/12/2026: \"%1\" e \"%2\"").arg(first, last);
    if (promotion.lastDay < promotion.firstDay)
        return tr("a promoção termina (%1) antes de começar (%2)").arg(last, first);
    row.promotion = promotion;
    return {};
}

// The unit of sale and its content. Packs (PC, PCT, CX, FD, DZ) are sold by
// the unit, with no price per measure. What cannot be read is left out of
// the row, and said.
QString readMeasure(const CsvRecord &record, const ExportColumns &columns, ProductRow &row)
{
    const QString unit = said(fieldAt(record, columns.unit));
    const QByteArrayView content = fieldAt(record, columns.content);
    static const QStringList packs{QStringLiteral("pc"), QStringLiteral("pct"), QStringLiteral("cx"),
                                   QStringLiteral("fd"), QStringLiteral("dz")};
    if ((unit.isEmpty() && content.isEmpty()) || packs.contains(unit.toLower()))
        return {};
    const std::optional<qint64> milli = content.isEmpty() ? std::optional<qint64>(1000) : thousandthsOf(content);
    qint64 converted = milli.value_or(0);
    const QString sold = unitOfSale(unit, converted);
    if (sold.isEmpty())
        return tr("unidade \"%1\": use kg, g, l, ml, m, cm, un, pc, pct, cx, fd ou dz").arg(unit);
    if (!milli || converted <= 0)
        return tr("conteúdo \"%1\" não é um número maior que zero, como 0,5 ou 500").arg(said(content));
    row.measure = {sold, converted};
    return {};
}

// The prices on a condition: a price from some units up, with how many; the
// store card's. What cannot be read is left out of the row, and said.
QString readConditionalPrices(const CsvRecord &record, const ExportColumns &columns, ProductRow &row)
{
    QStringList left;
    const QByteArrayView quantityPrice = fieldAt(record, columns.quantityPrice);
    const QByteArrayView minimum = fieldAt(record, columns.quantityMinimum);
    if (!quantityPrice.isEmpty() || !minimum.isEmpty()) {
        QString why;
        const std::optional<qint64> cents = parsePriceCents(quantityPrice, &why);
        bool counted = false;
        const qint64 units = minimum.toLongLong(&counted);
        if (!cents)
            left << tr("preço por quantidade \"%1\": %2").arg(said(quantityPrice), why);
        else if (!counted || units < 2)
            left << tr("preço por quantidade sem a quantidade mínima (2 ou mais unidades): \"%1\"").arg(said(minimum));
        else if (*cents > 0)
            row.quantityPrice = QuantityPrice{*cents, units};
    }
    if (const QByteArrayView card = fieldAt(record, columns.cardPrice); !card.isEmpty()) {
        QString why;
        if (const std::optional<qint64> cents = parsePriceCents(card, &why); !cents)
            left << tr("preço no cartão \"%1\": %2").arg(said(card), why);
        else if (*cents > 0)
            row.cardPriceCents = *cents;
    }
    return left.join(QStringLiteral("; "));
}

// The optional columns: what they cannot say is left out, never the row.
QString readOptionalColumns(const CsvRecord &record, const ExportColumns &columns, ProductRow &row)
{
    QStringList left;
    if (const QString why = readPromotion(record, columns, row); !why.isEmpty())
        left << tr("promoção deixada de fora: %1").arg(why);
    if (const QString why = readMeasure(record, columns, row); !why.isEmpty())
        left << tr("preço por unidade deixado de fora: %1").arg(why);
    if (const QString why = readConditionalPrices(record, columns, row); !why.isEmpty())
        left << tr("deixado de fora: %1").arg(why);
    return left.join(QStringLiteral("; "));
}

// What is wrong with a field that holds something unreadable (unreadableIn).
QString unreadableReason(QByteArrayView field, char32_t unreadable)
{
    if (unreadable == NotUtf8)
        return tr("bytes que não são UTF-8, num arquivo em UTF-8 (salve o arquivo todo em UTF-8)");
    QByteArray half;
    appendUtf8(half, unreadable);
    return tr("um caractere pela metade (U+%1, metade de um par UTF-16, como de um emoji) em \"%2\"")
        .arg(uint(unreadable), 4, 16, QLatin1Char('0'))
        .arg(said(field.toByteArray().replace(half, "")));
}

// The bytes as the text, in the room it has when nothing else shares it (a
// text without room, as an empty one is, gets none).
void setText(QByteArray &text, QByteArrayView bytes)
{
    if (bytes.isEmpty() && text.isEmpty())
        return;
    text.resize(bytes.size());
    if (!bytes.isEmpty())
        std::memcpy(text.data(), bytes.data(), bytes.size());
}

// A good row into `row` (all of it written again), or false and the problem;
// what was left out of a good row is in `warning`, and how wide its
// description is, as the display shows it, in `width`.
bool checkRecord(const CsvRecord &record, const ExportColumns &columns, ProductRow &row, RowProblem &problem,
                 QString &warning, qsizetype &width)
{
    problem.line = record.line;
    if (!record.problem.isEmpty()) {
        problem.reason = record.problem;
        return false;
    }
    const bool fits = columns.fits(record.fields.size());
    TextScan look; // the description's, all it needs in one look
    for (qsizetype i = 0; i < record.fields.size(); ++i) {
        const bool isDescription = fits && i == columns.description;
        if (isDescription)
            look = scanText(trimmedText(record.fields[i]));
        if (const std::optional<char32_t> unreadable = isDescription ? look.unreadable
                                                                     : unreadableIn(record.fields[i])) {
            problem.reason = unreadableReason(record.fields[i], *unreadable);
            return false;
        }
    }
    if (!fits) {
        problem.reason = columns.named
                             ? tr("a linha tem %1 colunas, e o cabeçalho pede ao menos %2")
                                   .arg(record.fields.size())
                                   .arg(columns.fieldsNeeded)
                             : tr("esperadas 3 colunas (código, descrição, preço), há %1").arg(record.fields.size());
        return false;
    }
    const QByteArrayView typed = fieldAt(record, columns.code);
    const QByteArrayView code = normalizedCode(typed);
    if (code.isEmpty()) {
        problem.reason =
            tr("código \"%1\" não tem de 1 a %2 dígitos (fora zeros à esquerda)").arg(said(typed)).arg(MaxCodeDigits);
        return false;
    }
    const QByteArrayView description = fieldAt(record, columns.description);
    if (description.isEmpty()) {
        problem.reason = tr("descrição vazia");
        return false;
    }
    const QByteArrayView shortDescription = fieldAt(record, columns.shortDescription);
    const QByteArrayView spokenDescription = fieldAt(record, columns.spokenDescription);
    std::optional<char32_t> control = look.control;
    if (!control && !shortDescription.isEmpty())
        control = scanText(shortDescription).control;
    if (!control && !spokenDescription.isEmpty())
        control = scanText(spokenDescription).control;
    if (control) {
        problem.reason = tr("descrição com um caractere de controle (U+%1), que o terminal tomaria por um comando")
                             .arg(uint(*control), 4, 16, QLatin1Char('0'));
        return false;
    }
    QString why;
    const std::optional<qint64> price = parsePriceCents(record.fields[columns.price], &why);
    if (price == 0)
        why = tr("zero não é preço (um produto sem preço mostraria R$ 0,00)");
    if (!price || price == 0) {
        problem.reason = tr("preço \"%1\": %2").arg(said(fieldAt(record, columns.price)), why);
        return false;
    }
    setText(row.code, code);
    setText(row.description, description);
    row.priceCents = *price;
    setText(row.shortDescription, shortDescription);
    row.promotion.reset();
    row.measure = {};
    row.quantityPrice.reset();
    row.cardPriceCents.reset();
    row.line = record.line;
    setText(row.spokenDescription, spokenDescription);
    if (columns.hasPriceDetails())
        warning = readOptionalColumns(record, columns, row);
    width = look.simplifiedLength;
    return true;
}

// Names, not a product: no code, and no price nor anything like one (a
// header's words have no digits; "12,9x" is a price gone wrong).
bool looksLikeHeader(const CsvRecord &record)
{
    const auto hasDigit = [](const QString &text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    };
    return !record.fields.isEmpty() && normalizedCode(trimmedText(record.fields[0])).isEmpty()
           && (record.fields.size() < 3 || (!parsePriceCents(record.fields[2]) && !hasDigit(said(record.fields[2]))));
}

void sortByLine(std::vector<RowProblem> &problems)
{
    std::stable_sort(problems.begin(), problems.end(),
                     [](const RowProblem &a, const RowProblem &b) { return a.line < b.line; });
}

} // namespace

std::optional<qint64> parsePriceCents(QByteArrayView text, QString *why)
{
    QString ignored;
    QString &reason = why ? *why : ignored;
    QByteArrayView number = trimmedText(text);
    if (number.startsWith("R$"))
        number = trimmedText(number.sliced(2));
    QByteArray withoutBlanks;
    if (number.contains(' ')) {
        withoutBlanks = number.toByteArray().removeIf([](char c) { return c == ' '; });
        number = withoutBlanks;
    }
    if (number.startsWith('-')) {
        reason = tr("negativo");
        return std::nullopt;
    }
    if (number.isEmpty()) {
        reason = tr("vazio");
        return std::nullopt;
    }
    const std::optional<qint64> cents = fixedPointFromDigits(number, decimalSeparatorOf(number), 2, reason);
    if (cents && *cents > MaxPriceCents) {
        reason = tr("acima de %1, o maior que o terminal mostra").arg(formattedPrice(MaxPriceCents));
        return std::nullopt;
    }
    return cents;
}

bool sameProductData(const ProductRow &a, const ProductRow &b)
{
    const auto promotion = [](const ProductRow &row) {
        return row.promotion ? std::tuple(row.promotion->priceCents, row.promotion->firstDay, row.promotion->lastDay)
                             : std::tuple(qint64(-1), QDate(), QDate());
    };
    const auto quantity = [](const ProductRow &row) {
        return row.quantityPrice ? std::pair(row.quantityPrice->priceCents, row.quantityPrice->minimum)
                                 : std::pair(qint64(-1), qint64(0));
    };
    return a.description == b.description && a.priceCents == b.priceCents && a.shortDescription == b.shortDescription
           && promotion(a) == promotion(b) && a.measure.unit == b.measure.unit
           && a.measure.contentMilli == b.measure.contentMilli && quantity(a) == quantity(b)
           && a.cardPriceCents == b.cardPriceCents && a.spokenDescription == b.spokenDescription;
}

RowProblem repeatedCode(QByteArrayView code, int line, int firstLine)
{
    return {line, tr("código %1 já está na linha %2, com outros dados").arg(said(code)).arg(firstLine)};
}

void RowNotes::add(RowProblem note)
{
    // count goes on past listed, so the total is known though just the first notes are kept.
    if (++count <= listed)
        first.push_back(std::move(note));
}

void RowNotes::add(int line, QByteArrayView text)
{
    if (++count <= listed)
        first.push_back({line, said(text)});
}

namespace {

// Wider (`width`) than the display with its words joined by one blank, as
// the display shows them (a description holds no control characters by now),
// and no short description to show instead.
bool shownInParts(qsizetype width, const ProductRow &row)
{
    return width > MaxDisplayColumns && row.shortDescription.isEmpty();
}

} // namespace

RecordChecker::RecordChecker(std::function<void(const ProductRow &)> row) : m_row(std::move(row))
{ }

void RecordChecker::take(const CsvRecord &record)
{
    if (std::exchange(m_first, false)) {
        QString headerProblem;
        if (const std::optional<ExportColumns> named = ExportColumns::fromHeader(record, headerProblem)) {
            m_columns = *named;
            return;
        }
        if (!headerProblem.isEmpty()) {
            m_headerRefused = true;
            problems.push_back({record.line, headerProblem});
        }
        if (m_headerRefused || looksLikeHeader(record))
            return;
    }
    if (m_headerRefused)
        return;
    RowProblem problem;
    QString warning;
    qsizetype width = 0;
    if (checkRecord(record, m_columns, m_product, problem, warning, width)) {
        if (shownInParts(width, m_product))
            longDescriptions.add(m_product.line, m_product.description);
        if (!warning.isEmpty())
            warnings.add({m_product.line, warning});
        m_row(m_product);
    } else
        problems.push_back(problem);
}

OptionalColumns RecordChecker::optionalColumns() const
{
    return {m_columns.shortDescription >= 0, m_columns.promotionPrice >= 0, m_columns.unit >= 0,
            m_columns.quantityPrice >= 0,    m_columns.cardPrice >= 0,      m_columns.spokenDescription >= 0};
}

CheckedProducts checkProducts(QByteArrayView csvText)
{
    CheckedProducts checked;
    RecordChecker checker([&checked](const ProductRow &row) { checked.rows.push_back(row); });
    readCsvRecords(csvText, detectSeparator(csvText), [&checker](const CsvRecord &record) { checker.take(record); });
    if (checker.headerRefused())
        return {{}, std::move(checker.problems)};
    checked.problems = std::move(checker.problems);
    checked.longDescriptions = std::move(checker.longDescriptions);
    checked.warnings = std::move(checker.warnings);

    // In place: a million rows are not copied again.
    std::vector<ProductRow> &rows = checked.rows;
    std::sort(rows.begin(), rows.end(), [](const ProductRow &a, const ProductRow &b) {
        return a.code != b.code ? a.code < b.code : a.line < b.line;
    });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (kept > 0 && rows[kept - 1].code == rows[i].code) {
            const ProductRow &first = rows[kept - 1];
            if (!sameProductData(first, rows[i]))
                checked.problems.push_back(repeatedCode(rows[i].code, rows[i].line, first.line));
            continue;
        }
        if (kept != i)
            rows[kept] = std::move(rows[i]);
        ++kept;
    }
    rows.resize(kept);
    sortByLine(checked.problems);
    return checked;
}

QString writeCatalog(const std::vector<ProductRow> &rows, const QString &target, const Progress &progress)
{
    QString error;
    std::unique_ptr<CatalogWriter> writer = CatalogWriter::to(target, tableColumns(OptionalColumns::usedBy(rows)),
                                                              error);
    if (!writer)
        return error;
    const qint64 total = static_cast<qint64>(rows.size());
    qint64 done = 0;
    for (const ProductRow &row : rows) {
        if (!writer->add(row))
            return writer->error();
        if (progress && ++done % 65536 == 0)
            progress(done, total);
    }
    std::vector<RowProblem> repeats;
    if (!writer->finish(repeats) || !writer->commit())
        return writer->error();
    if (progress)
        progress(total, total);
    return {};
}

ImportReport readExport(const QString &csvPath, const ExportRow &row, const Progress &progress)
{
    ImportReport report;
    QFile file(csvPath);
    if (!file.open(QIODevice::ReadOnly)) {
        report.unreadable = tr("Não foi possível ler %1: %2").arg(csvPath, file.errorString());
        return report;
    }
    // Read into the same room block after block.
    QByteArray block;
    const auto readBlock = [&file, &block] {
        block.resize(ImportBlockBytes); // keeps its room
        block.resize(std::max<qint64>(0, file.read(block.data(), ImportBlockBytes)));
        return !block.isEmpty();
    };
    CsvEncoding encoding;
    while (!encoding.decided() && readBlock())
        encoding.look(block);
    file.seek(0);

    std::optional<OptionalColumns> optional; // the header's, known by the first row
    RecordChecker checker([&](const ProductRow &product) {
        if (!optional)
            optional = checker.optionalColumns();
        if (report.error.isEmpty())
            report.error = row(product, *optional);
    });
    const auto visit = [&checker](const CsvRecord &record) { checker.take(record); };
    CsvDecoder decoder(encoding);
    QByteArray pending; // the text from the end of the last whole record on
    std::optional<char> separator;
    int line = 1;
    // A record longer than a block (a long text in quotes) is read again only
    // once the text after it has doubled: each character is read about twice
    // at most, however long the record.
    qsizetype readAgainAt = 0;
    const qint64 total = std::max<qint64>(1, file.size());
    while (report.error.isEmpty() && readBlock()) {
        const qsizetype decoded = pending.size();
        decoder.decodeInto(block, pending);
        const QByteArrayView added = QByteArrayView(pending).sliced(decoded); // only it may end the first line
        if (!separator && (added.contains('\n') || added.contains('\r') || file.atEnd()))
            separator = detectSeparator(pending);
        if (separator && pending.size() >= readAgainAt) {
            const qsizetype whole = readWholeCsvRecords(pending, *separator, visit, line);
            pending.remove(0, whole);
            readAgainAt = whole > 0 ? 0 : 2 * pending.size();
        }
        if (progress)
            progress(file.pos(), total);
    }
    decoder.finishInto(pending);
    if (report.error.isEmpty() && !pending.isEmpty())
        readCsvRecords(pending, separator.value_or(';'), visit, line);

    report.problems = std::move(checker.problems);
    report.longDescriptions = std::move(checker.longDescriptions);
    report.warnings = std::move(checker.warnings);
    report.headerRefused = checker.headerRefused();
    return report;
}

ImportReport importCatalog(const QString &csvPath, const QString &target, bool keepGoodRows, const Progress &progress,
                           const QString &store, const std::function<void(const QString &)> &waiting)
{
    std::unique_ptr<CatalogWriter> writer;
    QString error;
    ImportReport report = readExport(
        csvPath,
        [&](const ProductRow &row, const OptionalColumns &optional) {
            if (!writer) {
                writer = CatalogWriter::to(target, store.isEmpty() ? tableColumns(optional) : storePriceColumns(store),
                                           error, store);
                if (!writer)
                    return error;
                writer->setWaitNotice(waiting);
            }
            return writer->add(row) ? QString() : writer->error();
        },
        progress);
    if (!writer || !report.error.isEmpty() || report.headerRefused || !report.unreadable.isEmpty())
        return report;
    if (!writer->finish(report.problems)) {
        report.error = writer->error();
        return report;
    }
    sortByLine(report.problems);
    report.imported = writer->rows();
    if ((report.problems.empty() || keepGoodRows) && report.imported > 0) {
        if (writer->commit()) {
            report.written = true;
            report.note = writer->note();
        } else
            report.error = writer->error();
    }
    return report;
}
