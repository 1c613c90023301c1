#pragma once

#include <QString>
#include <QStringView>

// GS1 codes (GTIN-8, GTIN-12 / UPC-A, GTIN-13 / EAN-13, GTIN-14 / DUN-14) as a
// scanner or a till reads them: their last digit checks the others, so a
// misread or mistyped code is known for one.
namespace Gtin {

// Whether `digits`, as typed (zeros in front count for the length), has the
// length of a GS1 code.
bool hasGs1Length(QStringView digits);
// The check digit of the digits before it (weights 3 and 1 from the right),
// and whether the last digit of `digits` is that of the others.
int checkDigitOf(QStringView digitsBefore);
bool checkDigitHolds(QStringView digits);
// The UPC-A form (12 digits) of a UPC-E code (8 digits, number system 0 or 1,
// its last digit the check digit of that UPC-A); empty when it is no UPC-E.
QString upcAOf(QStringView digits);

} // namespace Gtin
