// The catalogue's table as the program reads it: the check of its columns at
// every start, and the statement that reads the optional columns it has. What
// changes with each optional column of the table is here.

#include "catalogo/consulta/productcatalog.h"

#include "catalogo/consulta/formato.h"
#include "catalogo/consulta/storeprices.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

const QStringList requiredColumns{QStringLiteral("codigo"), QStringLiteral("descricao"),
                                  QStringLiteral("preco_centavos")};

constexpr int codesWrittenTwiceShown = 10;

const QStringList promotionColumns{QStringLiteral("preco_promocional_centavos"), QStringLiteral("promocao_inicio"),
                                   QStringLiteral("promocao_fim")};
const QStringList measureColumns{QStringLiteral("unidade"), QStringLiteral("conteudo_milesimos")};
const QStringList quantityColumns{QStringLiteral("preco_quantidade_centavos"), QStringLiteral("quantidade_minima")};
const QStringList cardColumns{QStringLiteral("preco_cartao_centavos")};

// Whether SQLite keeps integers in a column declared so: its rules of type
// affinity make text and real columns turn them into text or floating point.
bool sqliteHoldsIntegers(const QString &declared)
{
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("INT")))
        return true;
    for (const char *turnsThemAside : {"CHAR", "CLOB", "TEXT", "REAL", "FLOA", "DOUB"}) {
        if (type.contains(QLatin1String(turnsThemAside)))
            return false;
    }
    return true;
}

bool postgresHoldsIntegers(const QString &declared)
{
    return declared == QLatin1String("smallint") || declared == QLatin1String("integer")
           || declared == QLatin1String("bigint");
}

// SQLite reads a database in WAL mode only with a shared-memory file beside it
// (NAME-shm) that it can open or create: with none there, in a folder this
// user cannot write, the file cannot be read at all.
bool walWithoutSharedMemory(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    const bool wal = header.size() == 20 && header.startsWith("SQLite format 3") && header[18] == 2 && header[19] == 2;
    return wal && !QFileInfo::exists(path + QStringLiteral("-shm"))
           && !QFileInfo(QFileInfo(path).absolutePath()).isWritable();
}

QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}

} // namespace

// A text column as read: no more than `characters` of it leave the server,
// whatever a row holds (SQLite and PostgreSQL count characters alike).
QString ProductCatalog::cutTo(const QString &column, int characters)
{
    return QStringLiteral("substr(%1, 1, %2)").arg(column).arg(characters);
}

bool ProductCatalog::columnsOf(const QString &table, CatalogRows &columns)
{
    const QString query = m_source.kind == CatalogSource::Kind::SQLite
                              ? QStringLiteral("SELECT name, type FROM pragma_table_info(?)")
                              : QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                                               "WHERE table_name = ? AND table_schema = current_schema()");
    return run(query, {table}, columns, StatementDeadlineMs);
}

QString ProductCatalog::checkTable()
{
    CatalogRows columns;
    if (!columnsOf(QStringLiteral("produtos"), columns)) {
        m_unreachable = serverTooSlow();
        if (m_source.kind == CatalogSource::Kind::SQLite && walWithoutSharedMemory(m_source.path)) {
            return tr("O catálogo %1 está no modo WAL do SQLite, que só pode ser lido com o arquivo %1-shm ao lado, "
                      "e este usuário não pode criá-lo na pasta %2. Tire o catálogo do modo WAL (sqlite3 %1 "
                      "\"PRAGMA journal_mode=DELETE\"), importe-o de novo com lumicador-catalogo, ou deixe este "
                      "usuário escrever na pasta.")
                .arg(m_source.shown, QFileInfo(m_source.path).absolutePath());
        }
        return m_source.kind == CatalogSource::Kind::SQLite
                   ? tr("O catálogo %1 não é um banco de dados SQLite legível: %2").arg(m_source.shown, failure())
                   : tr("O catálogo %1 não pôde ser lido: %2").arg(m_source.shown, failure());
    }
    QStringList missing = requiredColumns;
    QString priceType;
    m_columns.clear();
    for (const QVariantList &column : std::as_const(columns)) {
        const QString name = column.value(0).toString();
        m_columns.insert(name);
        missing.removeAll(name);
        if (name == QLatin1String("preco_centavos"))
            priceType = column.value(1).toString();
    }
    if (columns.isEmpty())
        return tr("O catálogo %1 não tem a tabela produtos.").arg(m_source.shown);
    if (!missing.isEmpty())
        return tr("A tabela produtos do catálogo %1 não tem a coluna %2.")
            .arg(m_source.shown, missing.join(QStringLiteral(", ")));
    if (QString problem = checkPriceColumn(priceType); !problem.isEmpty())
        return problem;
    return checkStorePrices();
}

// A store reads its own prices where the catalogue has a table of them; a
// table of them it cannot use is told rather than passed over, since the
// store would show the chain's prices instead of its own.
QString ProductCatalog::checkStorePrices()
{
    m_storeJoined = false;
    CatalogRows columns;
    if (m_store.isEmpty())
        return {};
    if (!columnsOf(StorePrices::table, columns)) {
        m_unreachable = serverTooSlow();
        return tr("O catálogo %1 não pôde ser lido: %2").arg(m_source.shown, failure());
    }
    if (columns.isEmpty())
        return {};
    QSet<QString> has;
    for (const QVariantList &column : std::as_const(columns))
        has.insert(column.value(0).toString());
    if (const QStringList missing = StorePrices::missingColumns(has); !missing.isEmpty())
        return tr("A tabela %1 do catálogo %2 não tem a coluna %3: os preços da loja %4 não podem ser lidos. "
                  "Importe-os de novo com lumicador-catalogo importar --loja %4.")
            .arg(StorePrices::table, m_source.shown, missing.join(QStringLiteral(", ")), m_store);
    m_storeJoined = true;
    return {};
}

QString ProductCatalog::checkPriceColumn(const QString &declaredType) const
{
    const bool holdsIntegers = m_source.kind == CatalogSource::Kind::SQLite ? sqliteHoldsIntegers(declaredType)
                                                                            : postgresHoldsIntegers(declaredType);
    if (holdsIntegers)
        return {};
    return tr("A coluna preco_centavos do catálogo %1 é do tipo %2, que não guarda números inteiros; "
              "os preços vão em centavos, numa coluna INTEGER (BIGINT no PostgreSQL).")
        .arg(m_source.shown, declaredType);
}

// Codes kept both with and without zeros in front: one product for the
// terminals, two rows in the catalogue. Looked for where the index leads (the
// codes that start with a zero), within the statement deadline; a catalogue
// too slow for that gets no warning.
QString ProductCatalog::codesWrittenTwice()
{
    CatalogRows pairs;
    if (!run(QStringLiteral("SELECT z.codigo, p.codigo FROM produtos z JOIN produtos p "
                            "ON p.codigo = ltrim(z.codigo, '0') "
                            "WHERE z.codigo >= '0' AND z.codigo < '1' LIMIT %1")
                 .arg(codesWrittenTwiceShown + 1),
             {}, pairs, StatementDeadlineMs))
        return {};
    QStringList found;
    for (const QVariantList &pair : std::as_const(pairs))
        found << tr("%1 e %2").arg(pair.value(0).toString(), pair.value(1).toString());
    if (found.isEmpty())
        return {};
    if (found.size() > codesWrittenTwiceShown) {
        found.removeLast();
        found << tr("e outros");
    }
    return tr("No catálogo %1, há códigos escritos com e sem zeros à esquerda: %2. "
              "Vale o produto do código sem zeros; corrija ou apague os outros.")
        .arg(m_source.shown, found.join(QStringLiteral("; ")));
}

// The description (its short form where there is one), the price, and the
// optional columns of promotions and measures, and the description's spoken
// form, the table has (the store's
// price and promotion where it has its own); looked for as the catalogue
// keeps the code, else in its every spelling with zeros in front, the
// shortest first.
void ProductCatalog::selectColumns()
{
    const auto read = [this](const QString &name) { return StorePrices::column(name, m_columns, m_storeJoined); };
    const QString description = m_columns.contains(QStringLiteral("descricao_reduzida"))
                                    ? QStringLiteral("COALESCE(NULLIF(p.descricao_reduzida, ''), p.descricao)")
                                    : QStringLiteral("p.descricao");
    QStringList selected{cutTo(description, MaxDescriptionColumns), read(QStringLiteral("preco_centavos"))};
    const std::pair<const QStringList *, int *> groups[] = {{&promotionColumns, &m_promotionAt},
                                                            {&measureColumns, &m_measureAt},
                                                            {&quantityColumns, &m_quantityAt},
                                                            {&cardColumns, &m_cardAt}};
    for (const auto &[group, at] : groups) {
        *at = -1;
        const bool storeHasIt = m_storeJoined && group == &promotionColumns;
        if (!storeHasIt
            && !std::all_of(group->cbegin(), group->cend(), [this](const QString &c) { return m_columns.contains(c); }))
            continue;
        *at = static_cast<int>(selected.size());
        for (const QString &column : *group)
            selected << read(column);
    }
    m_spokenAt = -1;
    if (m_columns.contains(QStringLiteral("descricao_falada"))) {
        m_spokenAt = static_cast<int>(selected.size());
        selected << cutTo(QStringLiteral("p.descricao_falada"), MaxDescriptionColumns);
    }
    const QString columns = selected.join(QStringLiteral(", "));
    const QString from = StorePrices::from(m_storeJoined);
    m_exact = QStringLiteral("SELECT %1 FROM %2 WHERE p.codigo = ?").arg(columns, from);
    m_spellings = QStringLiteral("SELECT %1 FROM %2 WHERE p.codigo IN (%3) ORDER BY length(p.codigo) LIMIT 1")
                      .arg(columns, from, placeholders(MaxCodeDigits));
}
