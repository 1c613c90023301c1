#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The EAN-13 labels a store's scales print for weighed goods (restricted
// circulation codes, which start with 2), read by a layout of 13 letters:
//   a digit  that digit must stand there (the prefix)
//   C        the item's code, looked up in the catalogue
//   V        the label's price (valor), in centavos
//   P        the weight (peso), in grams
//   X        any digit, not read
//   D        the EAN-13 check digit, the last
// (blanks between them do not count) with one run of C and one of V or P;
// ",N" after it sets the value's
// decimals (2 for a price, 3 for a weight in kilos by default). The usual
// Brazilian layouts: 2CCCCCCVVVVVD (the default), 2CCCC0VVVVVVD,
// 2CCCCCVVVVVVD, 20CCCCCPPPPPD.
class ScaleLabelLayout
{
public:
    static ScaleLabelLayout standard();
    // Empty, with what is wrong in `problem`, when the text is no layout.
    static std::optional<ScaleLabelLayout> parse(const QString &text, QString &problem);
    // The layout a setting asks for: none given, the usual one; "nenhuma",
    // none (labels not read); otherwise the one written. False, with what is
    // wrong in `problem`, when it is no layout.
    static bool fromSetting(const std::optional<QString> &setting, std::optional<ScaleLabelLayout> &layout,
                            QString &problem);

    struct Label
    {
        QString itemCode; // as the catalogue keeps codes: no zeros in front
        bool weighed = false;
        qint64 priceCents = 0; // price labels
        qint64 grams = 0;      // weight labels
    };

    enum class Match { NotALabel, WrongCheckDigit, Read };
    // Whether a code of 13 digits (zeros in front of it aside) is a label of
    // this layout, and what it says.
    Match read(QStringView code, Label &label) const;

    QString text() const { return m_text; }

    // How a weight label's price (weight times the price per kilo) goes to
    // centavos, as the store's till charges it.
    enum class Rounding { HalfUp, Down };
    void setRounding(Rounding rounding) { m_rounding = rounding; }
    Rounding rounding() const { return m_rounding; }

private:
    QString m_text;
    QString m_letters; // 13 of them
    int m_decimals = 2;
    bool m_weighed = false;
    Rounding m_rounding = Rounding::HalfUp;
};

// What a weighed item costs at its price per kilo, in whole centavos as the
// till makes them (to the nearest, half a centavo up; or cut); none when it
// overflows.
std::optional<qint64> priceForWeight(qint64 centsPerKilo, qint64 grams,
                                     ScaleLabelLayout::Rounding rounding = ScaleLabelLayout::Rounding::HalfUp);

// "0,998 kg".
QString formattedWeight(qint64 grams);
