#pragma once

class QGuiApplication;
class QString;

// Names a windowed program after its desktop entry, NAME.desktop, so that
// desktops match its windows to the entry (WM_CLASS on X11, the app id on
// Wayland), gives its windows the entry's icon (from the icon theme, else the
// copy built into the program as :/icons/NAME.svg), and loads Qt's translations.
void setUpDesktopApplication(QGuiApplication &application, const QString &name);
