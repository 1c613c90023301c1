#include "desktopapplication.h"

#include "qttranslations.h"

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
