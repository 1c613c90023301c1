#pragma once

class EventLog;
class FrmLumicador;

#include <QString>

// Writes what happens to the window's service into `log`: starts with their
// settings (and the `store`'s code, where it has one), the head office's idle
// messages taking the window's place, stops, refused starts, every lookup,
// and the catalogue going away and coming back. `log` outlives the window.
void logServiceEvents(FrmLumicador &window, EventLog &log, const QString &store = {});
