#pragma once

#include "link/trustedpath.h"

#include <QStringList>

// Where the settings files are looked for when the command line names none:
// the system's, then the user's, which wins. On Linux
// /etc/lumicador/lumicador.conf and ~/.config/lumicador/lumicador.conf
// ($XDG_CONFIG_HOME); on Windows %PROGRAMDATA%\Lumicador\lumicador.conf and
// %APPDATA%\Lumicador\lumicador.conf. Platform code: settingsplaces_unix.cpp,
// settingsplaces_win.cpp.
QStringList settingsPlaces();

// Where a settings file may be read from, or why not (with what to do about
// it): only a file nobody but this program's user and root (on Windows, the
// administrators and the system) can change or put there, checked as a
// driver's path is, since it chooses the catalogue and the server the store's
// password goes to. A file another user planted in the machine-wide folder is
// refused so.
TrustedPath settingsFilePlace(const QString &path);
