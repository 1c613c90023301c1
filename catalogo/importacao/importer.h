#pragma once

#include "catalogo/consulta/offer.h"
#include "catalogo/importacao/csvreader.h"
#include "catalogo/importacao/exportcolumns.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The checks and the writing of a catalogue import.

// Its texts are UTF-8, as the export's bytes and the catalogue keep them.
struct ProductRow
{
    QByteArray code; // normalized: digits without leading zeros
    QByteArray description;
    qint64 priceCents = 0;
    QByteArray shortDescription; // what the display shows instead, when given
    std::optional<Promotion> promotion;
    Measure measure; // no unit: not sold by measure
    std::optional<QuantityPrice> quantityPrice;
    std::optional<qint64> cardPriceCents;
    int line = 0;
    QByteArray spokenDescription = {}; // how the terminal's voice says it, when given
};

struct RowProblem
{
    int line = 0;
    QString reason;
};

// What is said of some good rows: how many, and the first few in line order.
struct RowNotes
{
    std::size_t listed = 5; // how many are kept
    std::size_t count = 0;
    std::vector<RowProblem> first = {};

    void add(RowProblem note);
    // The same of a text in UTF-8, read only when kept.
    void add(int line, QByteArrayView text);
};

struct CheckedProducts
{
    std::vector<ProductRow> rows;     // good rows, sorted by code, each code once
    std::vector<RowProblem> problems; // bad rows, in line order
    // Good rows whose description is wider than the display, with no short
    // one: shown in parts.
    RowNotes longDescriptions = {};
    // Good rows with an optional column (promotion, unit) that could not be
    // read, and was left out: what was left out.
    RowNotes warnings = {20};
};

// A price as store systems write it: "12,90", "12.90", "1.234,56", "1,234.56",
// "R$ 12,90", in UTF-8. Empty, with the reason in `why`, when it is not a price.
std::optional<qint64> parsePriceCents(QByteArrayView text, QString *why = nullptr);

struct OptionalColumns;

// Checks an export's records one at a time, in order: three columns (or those
// a header names), a code of 1 to 14 digits, a description, a price above
// zero; a first row that is no product is a header. Good rows go to `row` as
// they come (each in the room of the one before: one kept is copied); bad
// ones to `problems`. Only those make a row bad: an optional
// column that cannot be read is left out of its row, with a warning.
class RecordChecker
{
public:
    explicit RecordChecker(std::function<void(const ProductRow &)> row);

    void take(const CsvRecord &record);

    // A header that names some columns but not all (its problem the only one).
    bool headerRefused() const { return m_headerRefused; }
    // The optional columns the export has.
    OptionalColumns optionalColumns() const;

    std::vector<RowProblem> problems;
    RowNotes longDescriptions = {};
    RowNotes warnings = {20};

private:
    std::function<void(const ProductRow &)> m_row;
    ExportColumns m_columns;
    ProductRow m_product; // each good row in turn, in the same room
    bool m_first = true;
    bool m_headerRefused = false;
};

// Reads a whole export's text (UTF-8) and checks every record as RecordChecker does.
// A code that comes again with the same data is taken once; with other data,
// the later row is refused.
CheckedProducts checkProducts(QByteArrayView csvText);

// Whether two rows of a code say the same, and the problem of a later one that does not.
bool sameProductData(const ProductRow &a, const ProductRow &b);
RowProblem repeatedCode(QByteArrayView code, int line, int firstLine);

// Progress of the writing: rows written so far, of how many.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Writes the rows as the new catalogue, so that a reader sees the old one or
// the new one, never a part; empty on success, otherwise what went wrong (the
// catalogue is then untouched). Rows with short descriptions give the table a
// column descricao_reduzida for them.
// - A SQLite file: a new file in the target's folder, renamed over it.
// - A PostgreSQL URL: a fresh table, loaded in one transaction, that replaces
//   the live one (keeping who may read it) in another.
QString writeCatalog(const std::vector<ProductRow> &rows, const QString &target, const Progress &progress = {});

// What an import did.
struct ImportReport
{
    QString unreadable;               // the export could not be opened
    std::vector<RowProblem> problems; // bad rows, in line order
    RowNotes longDescriptions = {};   // as in CheckedProducts
    RowNotes warnings = {20};
    std::size_t imported = 0;   // good rows, each code once
    bool written = false;       // the new catalogue is in place
    QString error;              // writing failed: the catalogue is as it was
    QString note = {};          // what the writing of it should tell (it waited for a reader)
    bool headerRefused = false; // the header named some columns but not all: nothing was read
};

// How much of an export is read at once. Small enough for the text decoded
// from it to stay in the memory the rows are checked in, rather than be
// mapped fresh for each block.
constexpr qint64 ImportBlockBytes = 1 << 16;

// Imports the export at `csvPath` as the new catalogue at `target` (with a
// `store`, as that store's prices in a server's catalogue), reading
// it a block (ImportBlockBytes) at a time and writing each good row as it
// comes, so that memory does not grow with the export. With bad rows the
// catalogue is left as it was, unless `keepGoodRows`; with no good row at
// all, too. Progress counts the export's bytes read.
// Reads the export at `csvPath` as the importer reads it, a block at a time,
// handing each good row to `row` with the optional columns its header names;
// `row` returns an error that stops the reading, or empty. The report has the
// bad rows and the notes; nothing is written.
using ExportRow = std::function<QString(const ProductRow &, const OptionalColumns &)>;
ImportReport readExport(const QString &csvPath, const ExportRow &row, const Progress &progress = {});

// `waiting`, when given, is told at once what the writing waits for, while it waits.
ImportReport importCatalog(const QString &csvPath, const QString &target, bool keepGoodRows,
                           const Progress &progress = {}, const QString &store = {},
                           const std::function<void(const QString &)> &waiting = {});
