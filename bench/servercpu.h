#pragma once

#include <QString>

// The CPU time (user and system) a PostgreSQL server has spent so far: its
// postmaster's, each of its processes' still running, and that of those
// that have ended (which the postmaster has waited for). The difference over
// a run is what the run cost the server. Negative when it cannot be read.
double serverCpuSeconds(const QString &dataFolder);
