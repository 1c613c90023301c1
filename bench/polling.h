#pragma once

#include <QtGlobal>

struct PassCost
{
    double medianUs = 0;
    double p90Us = 0;
};

struct PollingFigures
{
    PassCost ownShare; // a driver that costs nothing: the program alone
    int callsPerPass = 0;
    int callsPerRefresh = 0;
};

// Measures polling passes against the recording driver: the program's own
// share of a pass, and the calls a pass and a refresh make.
PollingFigures measurePolling();
