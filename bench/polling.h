#pragma once

#include <QtGlobal>

#include <optional>

struct PassCost
{
    double medianUs = 0;
    double p90Us = 0;
};

struct PollingFigures
{
    PassCost withSimulator; // stand-in driver and a simulator serving it
    PassCost ownShare;      // a driver that costs nothing: the program alone
    int callsPerPass = 0;
    int callsPerRefresh = 0;
};

// Measures polling passes against a simulator it serves on `port` itself.
std::optional<PollingFigures> measurePolling(quint16 port);
