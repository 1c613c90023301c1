#include "settingsplaces.h"

#include "link/trustedpath.h"

#include <QDir>

QStringList settingsPlaces()
{
    QString userFolder = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(userFolder))
        userFolder = QDir::homePath() + QStringLiteral("/.config");
    return {QStringLiteral(LUMICADOR_SYSCONF_DIR "/lumicador/lumicador.conf"),
            userFolder + QStringLiteral("/lumicador/lumicador.conf")};
}

SettingsFilePlace settingsFilePlace(const QString &path)
{
    const TrustedPath trusted = TrustedPath::check(path);
    return {trusted.path, trusted.reason};
}
