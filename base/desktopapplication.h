#pragma once

#include <functional>

class QGuiApplication;
class QString;

// Runs `work` (reading the command line) with an application object that
// needs no display, named NAME and with Qt's translations, so that help, the
// version and usage errors work over SSH or from a service. The windowed
// application is made after it, once it has ended.
void withConsoleApplication(int &argc, char **argv, const QString &name, const std::function<void()> &work);

// Names a windowed program after its desktop entry, NAME.desktop, so that
// desktops match its windows to the entry (WM_CLASS on X11, the app id on
// Wayland), gives its windows the entry's icon (from the icon theme, else the
// copy built into the program as :/icons/NAME.svg), and loads Qt's translations.
void setUpDesktopApplication(QGuiApplication &application, const QString &name);
