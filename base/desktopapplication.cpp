/*
 * Gives the console and the windowed application the same name, version and translations through
 * one helper, and adds the desktop entry and icon for the windowed one only.
 */
#include "desktopapplication.h"

#include "base/qttranslations.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>

namespace {

// What every application object of the program gets: its name, its version
// and Qt's translations.
void nameApplication(QCoreApplication &application, const QString &name)
{
    QCoreApplication::setApplicationName(name);
    QCoreApplication::setApplicationVersion(QStringLiteral(LUMICADOR_VERSION));
    installQtTranslations(application);
}

} // namespace

void setUpDesktopApplication(QGuiApplication &application, const QString &name)
{
    nameApplication(application, name);
    QGuiApplication::setDesktopFileName(name);
    QGuiApplication::setWindowIcon(QIcon::fromTheme(name, QIcon(QStringLiteral(":/icons/%1.svg").arg(name))));
}

void withConsoleApplication(int &argc, char **argv, const QString &name, const std::function<void()> &work)
{
    // Lives only until this function returns: Qt allows one application object at a time, so this
    // one must be gone before the windowed one is made.
    QCoreApplication application(argc, argv);
    nameApplication(application, name);
    work();
}
