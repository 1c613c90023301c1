#pragma once

#include <QtGlobal>

// The simulator's window and server in this process while one client floods
// it: how late the window's event loop gets (a 10 ms timer's worst lateness)
// and the process's peak resident memory.
struct FloodCost
{
    double worstPingMs = 0;
    double peakMb = 0;
};

struct FloodFigures
{
    FloodCost idle;        // nobody connected: the baseline
    FloodCost display;     // 200,000 display frames, answers read
    FloodCost unreadPolls; // key polls whose answers are never read, until cut off
    bool cutOff = false;   // the unread client was disconnected
};

FloodFigures measureFloods(quint16 port);
