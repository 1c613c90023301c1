#pragma once

#include <functional>

class QObject;

// Calls `stop` on the event loop of `context`'s thread when the system asks
// the program to end politely (SIGTERM from systemd or kill, SIGINT from
// Ctrl+C, SIGHUP when its terminal goes), so that it ends as it does at
// "Sair" instead of dying where it stands. Windows asks by closing the
// program's windows, which needs nothing here. Platform code:
// stoprequest_unix.cpp, stoprequest_win.cpp.
void onStopRequest(QObject *context, std::function<void()> stop);
