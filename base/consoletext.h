#pragma once

#include <QString>

#include <cstdio>

// Text a command-line program prints, as its reader's terminal shows it: on
// Linux in the locale's encoding; on Windows written to a console as
// characters, whatever its code page, and into a file or a pipe in the code
// page of the console the program was started from (cmd's, 850 in Brazil),
// or the ANSI one when there is none. Platform code: consoletext_unix.cpp,
// consoletext_win.cpp.
void printText(std::FILE *stream, const QString &text);
