/*
 * Checks product codes by length and check digit, and expands the short UPC-E form to UPC-A,
 * accepting the expansion only if its check digit holds.
 */
#include "catalogo/consulta/gtin.h"

#include <algorithm>

namespace Gtin {

bool hasGs1Length(QStringView digits)
{
    const qsizetype n = digits.size();
    return n == 8 || n == 12 || n == 13 || n == 14;
}

int checkDigitOf(QStringView digitsBefore)
{
    int sum = 0;
    int weight = 3;
    for (qsizetype i = digitsBefore.size() - 1; i >= 0; --i, weight = 4 - weight)
        sum += digitsBefore[i].digitValue() * weight;
    // For 1234567 the sum is 60; the outer remainder turns 10 into 0, so 12345670 holds.
    return (10 - sum % 10) % 10;
}

bool checkDigitHolds(QStringView digits)
{
    const bool allDigits = std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return allDigits && digits.size() >= 2 && digits.back().digitValue() == checkDigitOf(digits.chopped(1));
}

QString upcAOf(QStringView digits)
{
    if (digits.size() != 8 || (digits[0] != u'0' && digits[0] != u'1'))
        return {};
    const QString d = digits.mid(1, 6).toString();
    QString middle;
    // The sixth digit tells where the dropped zeros go: 04252614 has 425261 in the middle, its 1
    // gives 4210000526, and the whole is 042100005264.
    switch (d[5].unicode()) {
    case u'0':
    case u'1':
    case u'2':
        middle = d.left(2) + d[5] + QStringLiteral("0000") + d.mid(2, 3);
        break;
    case u'3':
        middle = d.left(3) + QStringLiteral("00000") + d.mid(3, 2);
        break;
    case u'4':
        middle = d.left(4) + QStringLiteral("00000") + d[4];
        break;
    default:
        middle = d.left(5) + QStringLiteral("0000") + d[5];
        break;
    }
    const QString upcA = digits.first(1).toString() + middle + digits.last(1).toString();
    // Also refuses letters, since any in the input are carried into upcA.
    return checkDigitHolds(upcA) ? upcA : QString();
}

} // namespace Gtin
