// The floor of a till comparison: the catalogue's codes and prices read from
// SQLite into a hash in one scan, then the till's export read 64 KB at a time,
// each line split, its price made centavos and joined with the hash; the
// differences counted. What the comparison does, without its rules.
//   bench_compare_floor CATALOGUE.db TILL.csv
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

long long centavos(std::string_view price)
{
    long long cents = 0;
    for (const char c : price) {
        if (c >= '0' && c <= '9')
            cents = cents * 10 + (c - '0');
    }
    return cents;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    std::unordered_map<std::string, long long> prices;
    sqlite3 *db = nullptr;
    sqlite3_stmt *scan = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(db, "SELECT codigo, preco_centavos FROM produtos", -1, &scan, nullptr) != SQLITE_OK)
        return 2;
    while (sqlite3_step(scan) == SQLITE_ROW)
        prices.emplace(reinterpret_cast<const char *>(sqlite3_column_text(scan, 0)), sqlite3_column_int64(scan, 1));
    sqlite3_finalize(scan);
    sqlite3_close(db);

    std::FILE *till = std::fopen(argv[2], "rb");
    if (!till)
        return 2;
    std::string pending;
    char block[1 << 16];
    long long compared = 0, differing = 0, missing = 0;
    bool header = true;
    const auto line = [&](std::string_view text) {
        if (std::exchange(header, false))
            return;
        const std::size_t first = text.find(';'), last = text.rfind(';');
        if (first == std::string_view::npos || first == last)
            return;
        ++compared;
        const auto found = prices.find(std::string(text.substr(0, first)));
        if (found == prices.end())
            ++missing;
        else if (found->second != centavos(text.substr(last + 1)))
            ++differing;
    };
    for (std::size_t read; (read = std::fread(block, 1, sizeof block, till)) > 0;) {
        pending.append(block, read);
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
            line(std::string_view(pending).substr(start, end - start));
        pending.erase(0, start);
    }
    std::fclose(till);
    std::printf("%lld %lld %lld\n", compared, differing, missing);
    return 0;
}
