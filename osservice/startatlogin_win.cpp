/*
 * Describes what starts the program on Windows by asking InstalledService first and then the Run
 * key of the machine and of the user, stopping at the first that answers. A registered service
 * that does not start automatically is passed over, so a Run value can still be reported.
 */
#include "startatlogin.h"

#include "osservice/installedservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("StartAtLogin", text);
}

} // namespace

// The service the installer registers starts it with Windows, before anyone
// logs on; otherwise the Run value, at a logon.
StartAtLogin StartAtLogin::find()
{
    // startsWithSystem stays false for a missing service too, so installed needs no test of its
    // own.
    if (const InstalledService service = InstalledService::find(); service.startsWithSystem) {
        const QString program = QDir::toNativeSeparators(service.program);
        return {service.process != 0
                    ? tr("o serviço do Windows Lumicador (%1), que inicia com o Windows; em execução, processo %2")
                          .arg(program)
                          .arg(service.process)
                    : tr("o serviço do Windows Lumicador (%1), que inicia com o Windows").arg(program)};
    }
    for (const char *root : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"}) {
        const QString key = QString::fromLatin1(root)
                            + QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
        // The value's presence is enough; the command it holds is not read.
        if (QSettings(key, QSettings::NativeFormat).contains(QStringLiteral("Lumicador")))
            return {tr("o valor Lumicador em %1").arg(key)};
    }
    return {};
}

QString StartAtLogin::hint()
{
    return tr("instale de novo com o componente \"Iniciar o serviço ao entrar no Windows\" ou \"Serviço do Windows\" "
              "marcado");
}
