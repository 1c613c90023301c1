/*
 * Finds the program's start entry in the registry's Run keys, the machine's before the user's, and
 * stops at the first.
 */
#include "startatlogin.h"

#include <QCoreApplication>
#include <QSettings>

StartAtLogin StartAtLogin::find()
{
    for (const char *root : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"}) {
        const QString key = QString::fromLatin1(root) + QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
        // Only the value's presence is tested; the name must match what the installer writes.
        if (QSettings(key, QSettings::NativeFormat).contains(QStringLiteral("Lumicador")))
            return {QCoreApplication::translate("StartAtLogin", "o valor Lumicador em %1").arg(key)};
    }
    return {};
}

QString StartAtLogin::hint()
{
    return QCoreApplication::translate("StartAtLogin",
                                       "instale de novo com o componente \"Iniciar o serviço ao entrar no Windows\" marcado");
}
