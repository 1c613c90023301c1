/*
 * Turns a header row into the positions of the columns an export uses. Each name is folded to
 * plain lower-case words and matched against a table of roles, and the index found for each role
 * ends up in an ExportColumns. When nothing comes back, `problem` tells the two cases apart:
 * untouched, the row may still be read as a product; filled, the header was recognised but cannot
 * be used.
 */
#include "catalogo/importacao/exportcolumns.h"

#include "catalogo/consulta/formato.h"
#include "catalogo/importacao/utf8text.h"

#include <QCoreApplication>
#include <QStringList>

#include <array>
#include <span>

namespace {

// Same context as the QT_TRANSLATE_NOOP entries below, so their texts are found when translated at
// run time.
QString tr(const char *text)
{
    return QCoreApplication::translate("Importer", text);
}

// The values index both roleNames and the positions found in fromHeader, and their order is the
// order of matching. Those before Required (code, description, price) must be in a header, so a
// new optional role goes after them.
enum Role {
    Code,
    Description,
    Price,
    ShortDescription,
    PromotionPrice,
    PromotionFirst,
    PromotionLast,
    Unit,
    Content,
    QuantityPrice,
    QuantityMinimum,
    CardPrice,
    SpokenDescription,
    Roles,
    Required = ShortDescription
};

// Unused places are null, which hasWord skips.
struct RoleNames
{
    const char *said;                      // for messages
    std::array<const char *, 5> words;     // a name's first word
    std::array<const char *, 10> notWith;  // words that make it another column
    std::array<const char *, 5> with = {}; // words it must have, when any
};

// One entry for each Role, in the enum's order, with words spelled as plain() leaves them: lower
// case, no accents. The first entry that accepts a name wins: "preço atacado" is kept from Price
// by notWith, fails PromotionPrice for lack of a promotion word, and lands on QuantityPrice.
const RoleNames roleNames[Roles] = {
    {QT_TRANSLATE_NOOP("Importer", "código (código, codigo, cod, ean ou gtin)"),
     {"codigo", "cod", "ean", "gtin", nullptr},
     {}},
    {QT_TRANSLATE_NOOP("Importer", "descrição (descrição, descricao, produto ou nome)"),
     {"descricao", "produto", "nome", nullptr, nullptr},
     {"reduzida", "resumida", "curta", "falada", "locucao", nullptr}},
    {QT_TRANSLATE_NOOP("Importer", "preço (preço, preco, valor ou venda)"),
     {"preco", "valor", "venda", nullptr, nullptr},
     {"custo", "compra", "promocional", "promocao", "oferta", "quantidade", "atacado", "atacarejo", "cartao", "clube"}},
    {QT_TRANSLATE_NOOP("Importer", "descrição reduzida"),
     {"descricao", "desc", "nome", "reduzida", "resumida"},
     {},
     {"reduzida", "resumida", "curta", nullptr}},
    {QT_TRANSLATE_NOOP("Importer", "preço promocional"),
     {"preco", "valor", "promocao", "oferta", "promocional"},
     {"inicio", "fim", "termino"},
     {"promocional", "promocao", "oferta"}},
    {QT_TRANSLATE_NOOP("Importer", "início da promoção"),
     {"inicio", "promocao", "oferta", "data", nullptr},
     {},
     {"inicio", nullptr, nullptr, nullptr}},
    {QT_TRANSLATE_NOOP("Importer", "fim da promoção"),
     {"fim", "termino", "promocao", "oferta", "data"},
     {},
     {"fim", "termino", nullptr, nullptr}},
    {QT_TRANSLATE_NOOP("Importer", "unidade"), {"unidade", "un", "unid", nullptr, nullptr}, {}},
    {QT_TRANSLATE_NOOP("Importer", "conteúdo"), {"conteudo", nullptr, nullptr, nullptr, nullptr}, {}},
    {QT_TRANSLATE_NOOP("Importer", "preço por quantidade"),
     {"preco", "valor", "atacado", "atacarejo", nullptr},
     {"minima", "minimo"},
     {"quantidade", "atacado", "atacarejo", nullptr}},
    {QT_TRANSLATE_NOOP("Importer", "quantidade mínima"),
     {"quantidade", "qtd", "qtde", "minimo", "minima"},
     {},
     {"minima", "minimo", nullptr, nullptr}},
    {QT_TRANSLATE_NOOP("Importer", "preço no cartão"),
     {"preco", "valor", "cartao", "clube", nullptr},
     {},
     {"cartao", "clube", nullptr, nullptr}},
    {QT_TRANSLATE_NOOP("Importer", "descrição falada"),
     {"descricao", "desc", "texto", "falada", "locucao"},
     {},
     {"falada", "locucao", nullptr, nullptr}},
};

bool hasWord(const QStringList &words, std::span<const char *const> any)
{
    for (const char *word : any) {
        if (word && words.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

// "Preço de Venda" -> "preco de venda".
QString plain(QStringView name)
{
    // Decomposed, "ç" is a "c" and a combining mark, and dropping the mark leaves the bare letter.
    // Separators become blanks, so "cod_barras" gives the words "cod" and "barras".
    QString text;
    for (const QChar c : name.toString().normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            text += c == u'_' || c == u'-' || c == u'.' ? u' ' : c.toLower();
    }
    return text.simplified();
}

std::optional<Role> roleOf(QStringView name)
{
    // An empty name still splits into one empty word, so first() below has something to return.
    const QStringList words = plain(name).split(u' ');
    for (int role = 0; role < Roles; ++role) {
        // Only the first place of `with` is tested, so a list of required words must not start
        // with null.
        if (hasWord(words, roleNames[role].notWith)
            || (roleNames[role].with[0] && !hasWord(words, roleNames[role].with)))
            continue;
        // Only the first word names the column: "preco de venda" is a price, "margem do preco" is
        // not.
        for (const char *word : roleNames[role].words) {
            if (word && words.first() == QLatin1String(word))
                return static_cast<Role>(role);
        }
    }
    return std::nullopt;
}

} // namespace

bool ExportColumns::fits(qsizetype fields) const
{
    // Fields are later indexed by column without a bounds check, so this must hold before any is
    // read. Extra fields are accepted only under a header.
    return named ? fields >= fieldsNeeded : fields == 3;
}

bool ExportColumns::hasPriceDetails() const
{
    // An absent column is -1, so the largest reaches 0 as soon as one is present. The short and
    // spoken descriptions are not counted, as checkRecord reads them regardless.
    return std::max({promotionPrice, promotionFirst, promotionLast, unit, content, quantityPrice, quantityMinimum,
                     cardPrice})
           >= 0;
}

std::optional<ExportColumns> ExportColumns::fromHeader(const CsvRecord &record, QString &problem)
{
    // A row with a code in it is a product ("1;Produto novo;2,00"), not a header.
    QStringList names;
    for (const QByteArrayView field : record.fields) {
        const QByteArrayView name = trimmedText(field);
        if (!normalizedCode(name).isEmpty())
            return std::nullopt;
        names << QString::fromUtf8(name);
    }
    std::array<int, Roles> at;
    at.fill(-1);
    bool anyNamed = false;
    for (int i = 0; i < names.size(); ++i) {
        const std::optional<Role> role = roleOf(names[i]);
        if (!role)
            continue;
        anyNamed = true;
        // Synonyms clash too: "código" and "ean" in one header are both Code, and neither is
        // preferred.
        if (at[*role] >= 0) {
            problem = tr("o cabeçalho tem duas colunas de %1: \"%2\" e \"%3\"; deixe só uma")
                          .arg(tr(roleNames[*role].said), names[at[*role]], names[i]);
            return std::nullopt;
        }
        at[*role] = i;
    }
    if (!anyNamed)
        return std::nullopt;
    QStringList missing;
    for (int role = 0; role < Required; ++role) {
        if (at[role] < 0)
            missing << tr(roleNames[role].said);
    }
    if (!missing.isEmpty()) {
        problem = tr("o cabeçalho não tem coluna de %1").arg(missing.join(tr("; nem de ")));
        return std::nullopt;
    }
    // Filled by position, so the order must follow the fields of ExportColumns; nearly all are
    // int, and a swap would compile. The last value is the highest index plus one: code,
    // description and price at 2, 3 and 0 need 4 fields.
    return ExportColumns{at[Code],
                         at[Description],
                         at[Price],
                         at[ShortDescription],
                         at[PromotionPrice],
                         at[PromotionFirst],
                         at[PromotionLast],
                         at[Unit],
                         at[Content],
                         at[QuantityPrice],
                         at[QuantityMinimum],
                         at[CardPrice],
                         at[SpokenDescription],
                         true,
                         *std::max_element(at.cbegin(), at.cend()) + 1};
}
