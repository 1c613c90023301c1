#pragma once

#include <QString>

// Where the program's log goes: to standard error when systemd started it
// (the journal keeps it), otherwise into a folder of the user's: on Linux
// $XDG_STATE_HOME/lumicador (~/.local/state/lumicador), on Windows
// %LOCALAPPDATA%\Lumicador. Platform code: logplace_unix.cpp, logplace_win.cpp.
struct LogPlace
{
    bool toStandardError = false;
    QString folder;

    static LogPlace find();
};
