#pragma once

#include <QString>
#include <QStringList>

// The espeak-ng program the terminals speak with: the one beside the program
// where there is one (the Windows installation ships it), else the system's.
QString speechProgram();
// What to do when that program is missing.
QString speechProgramHint();
// Where that program finds its voice data, as its arguments.
QStringList speechDataArguments();
