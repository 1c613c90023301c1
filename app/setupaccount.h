#pragma once

#include <QString>
#include <QStringList>

// Whose files a setup check reads: those of the account the installed start
// runs as. With the Windows service installed under an account of its own,
// that account's settings file, log folder and password file; otherwise
// (the start at logon, Linux, Wine, which runs services as the user) the
// checking user's own, and `account` is empty. Platform code:
// setupaccount_unix.cpp, setupaccount_win.cpp.
struct SetupAccount
{
    QString account; // as the checklist names it
    QStringList settingsPlaces;
    QString logFolder;
    QString passwordFile;

    static SetupAccount ofInstalledStart();
};
