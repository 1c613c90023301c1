#include "settingsplaces.h"

#include <QDir>

QStringList settingsPlaces()
{
    QString userFolder = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(userFolder))
        userFolder = QDir::homePath() + QStringLiteral("/.config");
    return {QStringLiteral(LUMICADOR_SYSCONF_DIR "/lumicador/lumicador.conf"),
            userFolder + QStringLiteral("/lumicador/lumicador.conf")};
}

TrustedPath settingsFilePlace(const QString &path)
{
    return TrustedPath::check(path);
}
