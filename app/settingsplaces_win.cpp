/*
 * Builds the Windows paths from two environment variables, machine-wide first, and words a refused
 * path with the folder whose rights need mending.
 */
#include "settingsplaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Empty when the variable is unset or not an absolute path; settingsPlaces() then drops that
// place.
QString inFolder(const char *variable)
{
    const QString folder = qEnvironmentVariable(variable);
    if (!QDir::isAbsolutePath(folder))
        return {};
    return QDir::fromNativeSeparators(folder) + QStringLiteral("/Lumicador/lumicador.conf");
}

} // namespace

QStringList settingsPlaces()
{
    QStringList places{inFolder("PROGRAMDATA"), inFolder("APPDATA")};
    // Without this an unusable variable would leave an empty path among the places to look in.
    places.removeAll(QString());
    return places;
}

TrustedPath settingsFilePlace(const QString &path)
{
    TrustedPath place = TrustedPath::check(path);
    if (!place.reason.isEmpty())
        place.reason = QCoreApplication::translate("SettingsFile", "%1 (só o usuário do programa, os administradores "
                                                                   "e o sistema podem alterá-lo: reinstale o programa, "
                                                                   "que cria a pasta %2 assim, ou tire dos outros "
                                                                   "usuários o direito de gravar nela)")
                           .arg(place.reason, QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    return place;
}
