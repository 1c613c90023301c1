/*
 * Converts with _strtod_l under a "C" locale made once and kept.
 */
#include "cnumber.h"

#include <locale.h>
#include <stdlib.h>

double readCNumber(const char *digits)
{
    static const _locale_t cLocale = _create_locale(LC_ALL, "C");
    return _strtod_l(digits, nullptr, cLocale);
}
