#include "desktopapplication.h"

#include "qttranslations.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>

void setUpDesktopApplication(QGuiApplication &application, const QString &name)
{
    QGuiApplication::setApplicationName(name);
    QGuiApplication::setApplicationVersion(QStringLiteral(LUMICADOR_VERSION));
    QGuiApplication::setDesktopFileName(name);
    QGuiApplication::setWindowIcon(QIcon::fromTheme(name, QIcon(QStringLiteral(":/icons/%1.svg").arg(name))));
    installQtTranslations(application);
}

void withConsoleApplication(int &argc, char **argv, const QString &name, const std::function<void()> &work)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(name);
    QCoreApplication::setApplicationVersion(QStringLiteral(LUMICADOR_VERSION));
    installQtTranslations(application);
    work();
}
