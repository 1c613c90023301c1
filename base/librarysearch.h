#pragma once

#include <QString>

// Where the libraries a process loads by bare name come from.
// Platform code: librarysearch_unix.cpp, librarysearch_win.cpp.

// Keeps every library loaded by bare name to the program's folder and the
// system's: never the current directory or PATH. Called first thing in main,
// before any library is loaded; idempotent.
void restrictLibrarySearch();

// Lets the libraries that the library at `libraryPath` loads by bare name, at
// its load or later, come from its own folder too: for a folder that passed
// the driver's check only.
void searchLibraryFolder(const QString &libraryPath);
