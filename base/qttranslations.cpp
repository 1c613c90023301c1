#include "qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void installQtTranslations(QCoreApplication &application)
{
    auto *translator = new QTranslator(&application);
    const QLocale portuguese(QLocale::Portuguese, QLocale::Brazil);
    // Qt's own folder, else the copy built into the program where the Qt it
    // links has none (Windows).
    for (const QString &folder :
         {QLibraryInfo::path(QLibraryInfo::TranslationsPath), QStringLiteral(":/qt-translations")}) {
        if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"), folder)
            || translator->load(portuguese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
    }
}
