#pragma once

#include "catalogo/importacao/csvreader.h"

#include <QString>

#include <optional>

// Where an export keeps what the catalogue needs. Without a header row, the
// only three columns: code, description, price. With one, the columns found by
// their names, in any order, and every other column ignored:
//   code         código, codigo, cod, ean, gtin
//   description  descrição, descricao, produto, nome
//   price        preço, preco, valor, venda
// and, optional, the short description that store systems call reduced:
//   descrição reduzida, descricao resumida, desc curta, reduzida
// a promotion: its price, its first and its last day
//   preço promocional, promoção, oferta; início promoção; fim promoção
// the unit of sale with the content: unidade, un; conteúdo
// a price from some units up with how many: preço quantidade, preço atacado;
// quantidade mínima, qtd mínima
// and the store card's price: preço cartão, preço clube
// and how the voice says the description: descrição falada, locução
// A name may go on ("Preço de venda", "cod_barras"); case, accents, "_" and
// "-" do not count.
struct ExportColumns
{
    int code = 0;
    int description = 1;
    int price = 2;
    int shortDescription = -1; // none, and the same for those below
    int promotionPrice = -1;
    int promotionFirst = -1;
    int promotionLast = -1;
    int unit = -1;
    int content = -1;
    int quantityPrice = -1;
    int quantityMinimum = -1;
    int cardPrice = -1;
    int spokenDescription = -1; // how the terminal's voice says the description
    bool named = false;         // read from a header row
    int fieldsNeeded = 3;       // enough to reach every column

    // The fields a row must have: three without a header, enough to reach
    // every named column with one.
    bool fits(qsizetype fields) const;
    // Whether it has a column of a promotion, a unit of sale, a price by
    // quantity or the card's.
    bool hasPriceDetails() const;

    // The columns a header row names. Nothing when the row names none of
    // them (a first row that is no header, or a header of other words) or
    // holds a code (a product whose description starts with "Produto"); a
    // problem when it names some but not all, or one twice.
    static std::optional<ExportColumns> fromHeader(const CsvRecord &record, QString &problem);
};
