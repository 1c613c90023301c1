/*
 * Converts with strtod_l under a "C" locale made once and kept.
 */
#include "cnumber.h"

#include <locale.h>
#include <stdlib.h>

double readCNumber(const char *digits)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(digits, nullptr, cLocale);
}
