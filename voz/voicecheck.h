#pragma once

#include <QString>

// What the setup check asks of the voice, without speaking: whether the
// engine says a word with its Brazilian voice, and whether an output opens.
// Each answers why not, or empty.
QString engineProblem(const QString &program);
QString outputProblem(const QString &device);
