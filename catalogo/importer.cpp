#include "importer.h"

#include "formato.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Importer", text);
}

// Digits with at most one decimal separator and any thousands separators.
std::optional<qint64> centsFromDigits(const QString &number, QChar decimal, QString *why)
{
    const qsizetype point = number.lastIndexOf(decimal);
    QString units = point < 0 ? number : number.left(point);
    const QString decimals = point < 0 ? QString() : number.mid(point + 1);
    const QChar thousands = decimal == u',' ? u'.' : u',';
    const QStringList groups = units.split(thousands);
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups[i].size() != 3) {
            *why = tr("separador de milhar fora do lugar");
            return std::nullopt;
        }
    }
    units = groups.join(QString());
    if (decimals.size() > 2) {
        *why = tr("mais de dois decimais");
        return std::nullopt;
    }
    bool unitsOk = units.isEmpty(), decimalsOk = decimals.isEmpty();
    const qint64 whole = units.isEmpty() ? 0 : units.toLongLong(&unitsOk);
    const qint64 fraction = decimals.isEmpty() ? 0 : decimals.toLongLong(&decimalsOk);
    const bool allDigits = std::all_of(number.begin(), number.end(), [&](QChar c) {
        return (c >= u'0' && c <= u'9') || c == decimal || c == thousands;
    });
    if (!allDigits || !unitsOk || !decimalsOk || (units.isEmpty() && decimals.isEmpty())
        || whole > std::numeric_limits<qint64>::max() / 100 - 1) {
        *why = tr("não é um número");
        return std::nullopt;
    }
    return whole * 100 + (decimals.size() == 1 ? fraction * 10 : fraction);
}

// Which of ',' and '.' is the decimal separator: the last one when both come.
// Alone, a single ',' is decimal (Brazilian prices), as is a single '.' unless
// exactly three digits follow it ("1.234" is a thousand); a mark that comes more
// than once separates thousands.
QChar decimalSeparatorOf(const QString &number)
{
    const qsizetype comma = number.lastIndexOf(u','), dot = number.lastIndexOf(u'.');
    if (comma >= 0 && dot >= 0)
        return comma > dot ? u',' : u'.';
    if (comma >= 0)
        return number.count(u',') == 1 ? u',' : u'.';
    if (dot >= 0 && number.count(u'.') == 1 && number.size() - dot - 1 != 3)
        return u'.';
    return u',';
}

std::optional<ProductRow> checkRecord(const CsvRecord &record, RowProblem &problem)
{
    problem.line = record.line;
    if (record.fields.size() != 3) {
        problem.reason = tr("esperadas 3 colunas (código, descrição, preço), há %1").arg(record.fields.size());
        return std::nullopt;
    }
    const QString typed = record.fields[0].trimmed();
    const QString code = normalizedCode(typed);
    if (code.isEmpty()) {
        problem.reason = tr("código \"%1\" não tem de 1 a %2 dígitos").arg(typed).arg(MaxCodeDigits);
        return std::nullopt;
    }
    const QString description = record.fields[1].trimmed();
    if (description.isEmpty()) {
        problem.reason = tr("descrição vazia");
        return std::nullopt;
    }
    QString why;
    const std::optional<qint64> price = parsePriceCents(record.fields[2], &why);
    if (!price) {
        problem.reason = tr("preço \"%1\": %2").arg(record.fields[2].trimmed(), why);
        return std::nullopt;
    }
    return ProductRow{code, description, *price, record.line};
}

bool looksLikeHeader(const CsvRecord &record)
{
    return !record.fields.isEmpty() && normalizedCode(record.fields[0].trimmed()).isEmpty()
           && (record.fields.size() < 3 || !parsePriceCents(record.fields[2]));
}

} // namespace

std::optional<qint64> parsePriceCents(QStringView text, QString *why)
{
    QString ignored;
    QString &reason = why ? *why : ignored;
    QString number = text.trimmed().toString();
    if (number.startsWith(QLatin1String("R$")))
        number = number.mid(2).trimmed();
    number.remove(u' ');
    if (number.startsWith(u'-')) {
        reason = tr("negativo");
        return std::nullopt;
    }
    if (number.isEmpty()) {
        reason = tr("vazio");
        return std::nullopt;
    }
    return centsFromDigits(number, decimalSeparatorOf(number), &reason);
}

CheckedProducts checkProducts(const std::vector<CsvRecord> &records)
{
    CheckedProducts checked;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i == 0 && looksLikeHeader(records[i]))
            continue;
        RowProblem problem;
        if (std::optional<ProductRow> row = checkRecord(records[i], problem))
            checked.rows.push_back(std::move(*row));
        else
            checked.problems.push_back(problem);
    }

    std::stable_sort(checked.rows.begin(), checked.rows.end(),
                     [](const ProductRow &a, const ProductRow &b) { return a.code < b.code; });
    std::vector<ProductRow> unique;
    unique.reserve(checked.rows.size());
    for (ProductRow &row : checked.rows) {
        if (!unique.empty() && unique.back().code == row.code) {
            const ProductRow &first = unique.back();
            if (first.description != row.description || first.priceCents != row.priceCents)
                checked.problems.push_back({row.line, tr("código %1 já está na linha %2, com outros dados")
                                                          .arg(row.code)
                                                          .arg(first.line)});
            continue;
        }
        unique.push_back(std::move(row));
    }
    checked.rows = std::move(unique);
    std::sort(checked.problems.begin(), checked.problems.end(),
              [](const RowProblem &a, const RowProblem &b) { return a.line < b.line; });
    return checked;
}

namespace {

QString fillCatalog(const QString &path, const std::vector<ProductRow> &rows, const Progress &progress)
{
    const QString connection = QStringLiteral("importer-") + path;
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open())
            return db.lastError().text();
        QSqlQuery query(db);
        // A fresh file that only becomes the catalogue once complete: no journal needed.
        query.exec(QStringLiteral("PRAGMA journal_mode = OFF"));
        query.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        if (!query.exec(QStringLiteral("CREATE TABLE produtos (codigo TEXT PRIMARY KEY, descricao TEXT NOT NULL, "
                                       "preco_centavos INTEGER NOT NULL CHECK (preco_centavos >= 0))")))
            error = query.lastError().text();
        db.transaction();
        query.prepare(QStringLiteral("INSERT INTO produtos VALUES (?, ?, ?)"));
        const qint64 total = static_cast<qint64>(rows.size());
        for (qint64 i = 0; error.isEmpty() && i < total; ++i) {
            query.bindValue(0, rows[i].code);
            query.bindValue(1, rows[i].description);
            query.bindValue(2, rows[i].priceCents);
            if (!query.exec())
                error = query.lastError().text();
            if (progress && i % 4096 == 0)
                progress(i, total);
        }
        if (error.isEmpty() && !db.commit())
            error = db.lastError().text();
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return error;
}

// Durable before it is renamed into place.
bool syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced;
}

} // namespace

QString writeSqliteCatalog(const std::vector<ProductRow> &rows, const QString &target, const Progress &progress)
{
    const QFileInfo targetInfo(target);
    QTemporaryFile temporary(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName()
                             + QStringLiteral(".XXXXXX.novo"));
    if (!temporary.open())
        return tr("não foi possível criar um arquivo em %1: %2").arg(targetInfo.absolutePath(), temporary.errorString());
    temporary.close();
    const QString path = temporary.fileName();

    if (QString error = fillCatalog(path, rows, progress); !error.isEmpty())
        return tr("não foi possível escrever %1: %2").arg(path, error);
    // Readable as the old catalogue was, or by everyone for a new one.
    struct stat old{};
    const mode_t mode = ::stat(QFile::encodeName(target).constData(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    ::chmod(QFile::encodeName(path).constData(), mode);
    if (!syncFile(path) || ::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0)
        return tr("não foi possível pôr o novo catálogo em %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno)));
    temporary.setAutoRemove(false); // it is the catalogue now
    if (progress)
        progress(static_cast<qint64>(rows.size()), static_cast<qint64>(rows.size()));
    return {};
}
