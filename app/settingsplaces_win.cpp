#include "settingsplaces.h"

#include <QDir>

namespace {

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
    places.removeAll(QString());
    return places;
}

TrustedPath settingsFilePlace(const QString &path)
{
    return {path, {}};
}
