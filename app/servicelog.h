#pragma once

class EventLog;
class FrmLumicador;

// Writes what happens to the window's service into `log`: starts with their
// settings, stops, refused starts, every lookup, and the catalogue going
// away and coming back. `log` outlives the window.
void logServiceEvents(FrmLumicador &window, EventLog &log);
