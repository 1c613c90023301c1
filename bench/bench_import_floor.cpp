// The floor of an import: the importer's own work done the plainest way, on
// the bytes, through SQLite's C interface. The export is read 64 KB at a time
// and split into records and fields in one pass (a quote opens a quoted field
// only where a field starts, as the importer reads them); each record's code
// is checked (1 to 14 digits, zeros in front dropped), its description
// trimmed, checked for UTF-8 and control characters, its price read into
// centavos ("1.234,56"); the good rows go through one prepared insert, each
// under its line, 512 at a time as the importer inserts them (their texts
// copied into one buffer); then the key's index, in one transaction, with the
// importer's pragmas.
//   bench_import_floor EXPORT.csv CATALOG.db
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t blockBytes = 64 * 1024;

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool code(std::string_view text, std::string_view &digits)
{
    text = trimmed(text);
    // The last digit is kept even when it is 0, so "000" is the code "0" rather than empty. Zeros
    // go before the length test and do not count towards the 14: "00789" is "789".
    while (text.size() > 1 && text.front() == '0')
        text.remove_prefix(1);
    if (text.empty() || text.size() > 14)
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    digits = text;
    return true;
}

// Well-formed UTF-8 with no control character.
bool description(std::string_view text)
{
    if (text.empty())
        return false;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x20 || lead == 0x7F)
            return false;
        // The lead byte tells how many continuation bytes follow; 0x80 to 0xC1 and those above
        // 0xF4 cannot start a character. For C3 A7, lead 0xC3 gives 1, so one byte of the form
        // 10xxxxxx must come next.
        const int more = lead < 0x80                    ? 0
                         : lead >= 0xC2 && lead <= 0xDF ? 1
                         : lead >= 0xE0 && lead <= 0xEF ? 2
                         : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                        : -1;
        if (more < 0 || at + more >= text.size())
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
                return false;
        }
        at += 1 + more;
    }
    return true;
}

// "1.234,56", "12,9", "7": centavos, above zero.
bool price(std::string_view text, long long &cents)
{
    text = trimmed(text);
    long long whole = 0;
    int decimals = -1;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            if (decimals >= 2)
                return false;
            whole = whole * 10 + (c - '0');
            if (decimals >= 0)
                ++decimals;
        } else if (c == ',' && decimals < 0) {
            decimals = 0;
        } else if (c != '.' || decimals >= 0) {
            // Dots are skipped before the comma and refused after it: "1.234" is 1234 whole, not a
            // fraction.
            return false;
        }
        // Tested at each character so that `whole` cannot overflow; at most two zeros are added
        // later, which still fits.
        if (whole > 99999999999LL)
            return false;
    }
    // Fills up to two decimals: "12,9" leaves 129 with one decimal and becomes 1290, "7" gets both
    // zeros and becomes 700, "1.234,56" already stands at 123456.
    for (int d = decimals < 0 ? 0 : decimals; d < 2; ++d)
        whole *= 10;
    cents = whole;
    return !text.empty() && cents > 0;
}

// Turns blocks of the export into batched inserts: records() splits, row() checks and queues,
// insertBatch() writes. The table must exist before construction, since the insert is prepared
// there, and the caller must call insertBatch() once more at the end for the rows of an unfilled
// batch.
class Floor
{
public:
    explicit Floor(sqlite3 *db) : m_db(db)
    {
        sqlite3_prepare_v2(m_db, "INSERT INTO produtos (rowid, codigo, descricao, preco_centavos) VALUES (?, ?, ?, ?)",
                           -1, &m_insert, nullptr);
    }
    ~Floor() { sqlite3_finalize(m_insert); }
    Floor(const Floor &) = delete;
    Floor &operator=(const Floor &) = delete;

    // The whole records of `text` taken; how many bytes they were.
    std::size_t records(const char *text, std::size_t size, bool last)
    {
        // Follows the last finished record; the bytes from here on are not taken, and the caller
        // hands them in again in front of the next block.
        std::size_t start = 0;
        m_fields.clear();
        std::size_t fieldStart = 0;
        bool quoted = false, atFieldStart = true;
        for (std::size_t at = 0; at < size; ++at) {
            const char c = text[at];
            if (quoted) {
                // A doubled quote stays inside the field, and so do separators and line breaks
                // until a single quote closes it.
                if (c == '"' && at + 1 < size && text[at + 1] == '"')
                    ++at;
                else if (c == '"')
                    quoted = false;
                continue;
            }
            if (c == '"' && atFieldStart) {
                quoted = true;
                atFieldStart = false;
            } else if (c == ';') {
                m_fields.emplace_back(text + fieldStart, at - fieldStart);
                fieldStart = at + 1;
                atFieldStart = true;
            } else if (c == '\n' || c == '\r') {
                m_fields.emplace_back(text + fieldStart, at - fieldStart);
                row();
                if (c == '\r' && at + 1 < size && text[at + 1] == '\n')
                    ++at;
                start = fieldStart = at + 1;
                atFieldStart = true;
            } else {
                atFieldStart = false;
            }
        }
        if (last && start < size) {
            m_fields.emplace_back(text + fieldStart, size - fieldStart);
            row();
            start = size;
        }
        // The fields of an unfinished record point into the caller's buffer, which is about to
        // change, and are split again next time.
        m_fields.clear();
        return start;
    }

    long long rows() const { return m_rows; }

    void insertBatch()
    {
        for (const Row &row : m_batch) {
            sqlite3_bind_int64(m_insert, 1, row.line);
            // SQLITE_STATIC makes no copy, so m_texts must stay unchanged until this row's step is
            // done; it is cleared only after the whole batch.
            sqlite3_bind_text(m_insert, 2, m_texts.data() + row.code, static_cast<int>(row.codeSize), SQLITE_STATIC);
            sqlite3_bind_text(m_insert, 3, m_texts.data() + row.description, static_cast<int>(row.descriptionSize),
                              SQLITE_STATIC);
            sqlite3_bind_int64(m_insert, 4, row.cents);
            // A row the table refuses is not counted and does not stop the batch.
            if (sqlite3_step(m_insert) == SQLITE_DONE)
                ++m_rows;
            sqlite3_reset(m_insert);
        }
        m_batch.clear();
        m_texts.clear();
    }

private:
    void row()
    {
        // The header and refused records count too, so the rowids have gaps where a record was
        // left out.
        ++m_line;
        std::string_view digits;
        long long cents = 0;
        if (m_line > 1 && m_fields.size() >= 3 && code(m_fields[0], digits) && description(trimmed(m_fields[1]))
            && price(m_fields[2], cents)) {
            const std::string_view text = trimmed(m_fields[1]);
            // With 10 bytes in m_texts, code "789" goes to place 10 and its description to place
            // 13. Places are kept rather than pointers because appending may move the text.
            m_batch.push_back(
                {m_line, m_texts.size(), digits.size(), m_texts.size() + digits.size(), text.size(), cents});
            m_texts.append(digits).append(text);
            if (m_batch.size() == 512)
                insertBatch();
        }
        m_fields.clear();
    }

    struct Row
    {
        long long line;
        std::size_t code, codeSize, description, descriptionSize; // places in m_texts
        long long cents;
    };

    sqlite3 *m_db;
    sqlite3_stmt *m_insert = nullptr;
    std::vector<Row> m_batch;
    std::string m_texts;
    std::vector<std::string_view> m_fields;
    long long m_line = 0;
    long long m_rows = 0;
};

bool exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    std::FILE *csv = std::fopen(argv[1], "rb");
    sqlite3 *db = nullptr;
    if (!csv
        || sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
               != SQLITE_OK)
        return 1;
    // The journal stays in memory and nothing waits for the disk, so the database can be relied on
    // only once the run has finished.
    if (!exec(db, "PRAGMA journal_mode = MEMORY") || !exec(db, "PRAGMA synchronous = OFF")
        || !exec(db, "PRAGMA locking_mode = EXCLUSIVE") || !exec(db, "PRAGMA temp_store = FILE") || !exec(db, "BEGIN")
        || !exec(db, "CREATE TABLE produtos (codigo TEXT NOT NULL, descricao TEXT NOT NULL, "
                     "preco_centavos BIGINT NOT NULL CHECK (preco_centavos >= 0))"))
        return 1;
    long long rows = 0;
    {
        // Its scope ends before the index and the close, so the statement is finalized while the
        // database is still open.
        Floor floor(db);
        std::vector<char> buffer;
        std::size_t kept = 0;
        for (bool last = false; !last;) {
            // The unfinished record sits in the first `kept` bytes and the new block follows it; a
            // record longer than a block makes the buffer grow by one block each pass.
            buffer.resize(kept + blockBytes);
            const std::size_t got = std::fread(buffer.data() + kept, 1, blockBytes, csv);
            last = got < blockBytes;
            const std::size_t size = kept + got;
            const std::size_t taken = floor.records(buffer.data(), size, last);
            std::memmove(buffer.data(), buffer.data() + taken, size - taken);
            kept = size - taken;
        }
        floor.insertBatch();
        rows = floor.rows();
    }
    std::fclose(csv);
    // Duplicate codes show up only here: the unique index then fails and the run ends with 1
    // before the COMMIT.
    if (!exec(db, "CREATE UNIQUE INDEX produtos_pkey ON produtos (codigo)") || !exec(db, "COMMIT"))
        return 1;
    sqlite3_close(db);
    std::printf("%lld\n", rows);
    return 0;
}
