/*
 * Finds the profile folder of the account the installed service runs under and builds that
 * account's file paths from it. The account name is turned into a SID, the SID picks the profile's
 * registry key, and the path found there is expanded. A step that fails gives an empty string, and
 * ofInstalledStart() then answers with an empty account.
 */
#include "setupaccount.h"

#include "app/settingsplaces.h"
#include "osservice/installedservice.h"

#include <QDir>
#include <QSettings>

#include <windows.h>
#include <sddl.h>

namespace {

// The SID of an account named "DOMAIN\name", as text; empty when unknown.
QString sidOf(const QString &account)
{
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD sidSize = sizeof sid;
    // The lookup fills in the domain as well, but only the SID is used.
    wchar_t domain[256];
    DWORD domainSize = 256;
    SID_NAME_USE use;
    if (!::LookupAccountNameW(nullptr, reinterpret_cast<const wchar_t *>(account.utf16()), sid, &sidSize, domain,
                              &domainSize, &use))
        return {};
    wchar_t *text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text))
        return {};
    const QString found = QString::fromWCharArray(text);
    ::LocalFree(text);
    return found;
}

QString expanded(const QString &path)
{
    wchar_t out[MAX_PATH * 2];
    // The size returned counts the closing null and exceeds the buffer when the text does not fit,
    // so both 0 and a larger size mean failure.
    const DWORD size = ::ExpandEnvironmentStringsW(reinterpret_cast<const wchar_t *>(path.utf16()), out, MAX_PATH * 2);
    return size > 0 && size <= MAX_PATH * 2 ? QDir::fromNativeSeparators(QString::fromWCharArray(out)) : QString();
}

// The account's profile folder, as the system's list of profiles names it.
QString profileOf(const QString &account)
{
    const QString sid = sidOf(account);
    if (sid.isEmpty())
        return {};
    const QSettings profiles(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\"
                                            "ProfileList\\")
                                 + sid,
                             QSettings::NativeFormat);
    return expanded(profiles.value(QStringLiteral("ProfileImagePath")).toString());
}

} // namespace

SetupAccount SetupAccount::ofInstalledStart()
{
    const InstalledService service = InstalledService::find();
    if (!service.installed || service.account.isEmpty())
        return {};
    const QString profile = profileOf(service.account);
    if (profile.isEmpty())
        return {};
    // Built from the profile because APPDATA in this process describes the user running the check,
    // not the service's account.
    const QString roaming = profile + QStringLiteral("/AppData/Roaming");
    return {service.account,
            {::settingsPlaces().first(), roaming + QStringLiteral("/Lumicador/lumicador.conf")},
            profile + QStringLiteral("/AppData/Local/Lumicador"),
            roaming + QStringLiteral("/postgresql/pgpass.conf")};
}
