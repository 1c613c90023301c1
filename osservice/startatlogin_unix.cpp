/*
 * Looks in the user's configuration folder for what starts the program: first the enabled systemd
 * user service, then the .desktop files in autostart. The first match is returned as a translated
 * description, and an empty result means neither was found.
 */
#include "startatlogin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

QString configFolder()
{
    // An unset or relative XDG_CONFIG_HOME falls back to .config in the home folder.
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    return QDir::isAbsolutePath(folder) ? folder : QDir::homePath() + QStringLiteral("/.config");
}

// An autostart entry that runs the program.
bool startsTheProgram(const QString &entry)
{
    QFile file(entry);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // The simulator's name contains the program's, so an entry that runs the simulator has to
        // be ruled out.
        if (line.startsWith("Exec=") && line.contains("lumicador") && !line.contains("lumicador-simulador"))
            return true;
    }
    return false;
}

} // namespace

StartAtLogin StartAtLogin::find()
{
    const QString config = configFolder();
    const QString service = config + QStringLiteral("/systemd/user/default.target.wants/lumicador.service");
    // Enabling the service puts a link here; exists follows it, so a link whose unit is gone does
    // not count.
    if (QFile::exists(service))
        return {
            QCoreApplication::translate("StartAtLogin", "o serviço do usuário lumicador.service (%1)").arg(service)};
    const QDir autostart(config + QStringLiteral("/autostart"));
    for (const QString &name : autostart.entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
        if (startsTheProgram(autostart.filePath(name)))
            return {QCoreApplication::translate("StartAtLogin", "a entrada de início no login %1")
                        .arg(autostart.filePath(name))};
    }
    return {};
}

QString StartAtLogin::hint()
{
    return QCoreApplication::translate(
        "StartAtLogin",
        "copie /usr/share/doc/lumicador/examples/lumicador-autostart.desktop para ~/.config/autostart/, ou, "
        "sem ninguém no login, systemctl --user enable --now lumicador.service");
}
