#pragma once

#include <QString>

// What starts the program when the store's PC starts: `how` names it; empty
// when nothing does. Platform code: startatlogin_unix.cpp (an autostart entry
// or the user's systemd service), startatlogin_win.cpp (the Run key the
// installer writes).
struct StartAtLogin
{
    QString how;
    static StartAtLogin find();
    // What to do when nothing starts it.
    static QString hint();
};
