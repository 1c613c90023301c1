#pragma once

// The C library's reading of a decimal number in the "C" locale, whatever the
// program's locale: too large reads as infinity, too small as zero.
// Platform code: cnumber_unix.cpp, cnumber_win.cpp.
double readCNumber(const char *digits);
