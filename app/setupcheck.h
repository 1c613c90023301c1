#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct CommandLine;
struct SetupAccount;

// One line of a store's setup checklist: what was checked, and what was
// found; when something is wrong, what and what to do.
struct SetupLine
{
    bool ok = true;
    QString subject;
    QString said;
};

// The setup as the program would use it, checked without starting the
// service or drawing a window: the settings files, the driver, the port, the
// catalogue (for a server, its connection and the login's rights), the local
// copy, the log's folder, and what starts the program at login. A port served
// by this very program (the installed service, a start at logon) is as it
// should be. `account` names whose log folder and password file are checked.
QList<SetupLine> checkSetup(const CommandLine &line, const QStringList &driverCandidates, const SetupAccount &account);

// The checklist as printed: a line a check, then a last word.
QString checklist(const QList<SetupLine> &lines);
