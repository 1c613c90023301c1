/*
 * Names the machine-wide settings file and then the user's, an order that callers rely on because
 * the later one wins, and adds the ownership remedy to a refusal from TrustedPath.
 */
#include "settingsplaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QStringList settingsPlaces()
{
    QString userFolder = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset variable reads as an empty string, which is not absolute, so it falls back to
    // ~/.config just as a relative path does.
    if (!QDir::isAbsolutePath(userFolder))
        userFolder = QDir::homePath() + QStringLiteral("/.config");
    return {QStringLiteral(LUMICADOR_SYSCONF_DIR "/lumicador/lumicador.conf"),
            userFolder + QStringLiteral("/lumicador/lumicador.conf")};
}

TrustedPath settingsFilePlace(const QString &path)
{
    TrustedPath place = TrustedPath::check(path);
    // Who may change it, said of a file that is there (one missing wants making).
    if (!place.reason.isEmpty() && QFileInfo::exists(path))
        place.reason = QCoreApplication::translate("SettingsFile", "%1 (só o usuário do programa e o root podem "
                                                                   "alterá-lo: use chown e chmod go-w)")
                           .arg(place.reason);
    return place;
}
