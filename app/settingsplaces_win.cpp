#include "settingsplaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace {

QString inFolder(const QString &folder)
{
    if (!QDir::isAbsolutePath(folder))
        return {};
    return QDir::fromNativeSeparators(folder) + QStringLiteral("/Lumicador/lumicador.conf");
}

// The machine's folder as the system knows it: a service's environment may
// name another (Wine's names the public profile).
QString programData()
{
    wchar_t *path = nullptr;
    QString folder;
    if (::SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &path) == S_OK)
        folder = QString::fromWCharArray(path);
    ::CoTaskMemFree(path);
    return folder;
}

} // namespace

QStringList settingsPlaces()
{
    QStringList places{inFolder(programData()), inFolder(qEnvironmentVariable("APPDATA"))};
    places.removeAll(QString());
    return places;
}

TrustedPath settingsFilePlace(const QString &path)
{
    TrustedPath place = TrustedPath::check(path);
    // Who may change it, said of a file that is there (one missing wants making).
    if (!place.reason.isEmpty() && QFileInfo::exists(path))
        place.reason = QCoreApplication::translate("SettingsFile", "%1 (só o usuário do programa, os administradores "
                                                                   "e o sistema podem alterá-lo: reinstale o programa, "
                                                                   "que cria a pasta %2 assim, ou tire dos outros "
                                                                   "usuários o direito de gravar nela)")
                           .arg(place.reason, QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    return place;
}
