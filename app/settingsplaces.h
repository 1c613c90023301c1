#pragma once

#include <QStringList>

// Where the settings files are looked for when the command line names none:
// the system's, then the user's, which wins. On Linux
// /etc/lumicador/lumicador.conf and ~/.config/lumicador/lumicador.conf
// ($XDG_CONFIG_HOME); on Windows %PROGRAMDATA%\Lumicador\lumicador.conf and
// %APPDATA%\Lumicador\lumicador.conf. Platform code: settingsplaces_unix.cpp,
// settingsplaces_win.cpp.
QStringList settingsPlaces();
