#pragma once

#include <QString>

// The program as the operating system's service, as installed on this
// machine: whether it is registered, whether it starts with the system, the
// program file it runs, and its process while it runs. Platform code:
// installedservice_win.cpp (the service "Lumicador" the installer registers),
// installedservice_unix.cpp (none: on Linux the store's own user runs the
// program, which its port lock and StartAtLogin find).
struct InstalledService
{
    bool installed = false;
    bool startsWithSystem = false;
    QString program;
    QString account;    // the account it runs as, as registered
    qint64 process = 0; // 0 while it does not run

    static InstalledService find();
};
