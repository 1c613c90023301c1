#pragma once

#include "link/peimage.h"

#include <QString>
#include <QStringList>

// Where this platform keeps the terminal port driver library.
// Platform code: driverplaces_unix.cpp, driverplaces_win.cpp.

// The library's file name: libUlmexLpt.so, UlmexLpt.dll.
QString driverFileName();

// The places it is looked for, in order: beside the program (in
// `programFolder`), where the platform installs the stand-in, then, as a bare
// name, the system's own library folders. Never the current working directory.
QStringList driverCandidates(const QString &programFolder);

// What to do when the driver is found nowhere, for a person to read.
QString driverInstallHint();

// Whether a driver library built for `machine` is hosted by the bridge program
// (lumicador-ponte) instead of loaded into this one: on Windows, a 32-bit
// library beside the 64-bit program, or any library when the environment
// variable LUMICADOR_PONTE is "sempre" (for tests and diagnosis).
bool hostedByBridge(PeMachine machine);
