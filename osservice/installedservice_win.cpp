/*
 * Asks the Service Control Manager about the service Lumicador, with query rights only, and copies
 * its registration and process number into an InstalledService. When the manager or the service
 * cannot be opened, find returns the defaults. Once the service opens, installed is true even if a
 * later query fails and leaves its fields at their defaults.
 */
#include "installedservice.h"

#include <QDir>

#include <windows.h>

#include <memory>
#include <vector>

namespace {

using ServiceHandle = std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, decltype(&::CloseServiceHandle)>;

// The program file of a service's command line: quoted, or up to the first
// space.
QString programOf(const QString &commandLine)
{
    const QString line = commandLine.trimmed();
    // Quotes let the path hold spaces: "C:\A B\x.exe" -s gives C:\A B\x.exe.
    if (line.startsWith(u'"'))
        return line.mid(1, line.indexOf(u'"', 1) - 1);
    return line.section(u' ', 0, 0);
}

void readConfiguration(SC_HANDLE service, InstalledService &found)
{
    // The first call passes no buffer, so it fails and leaves the size in needed. The strings
    // config points to lie in that buffer and are copied before it is freed.
    DWORD needed = 0;
    ::QueryServiceConfigW(service, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    auto *config = reinterpret_cast<QUERY_SERVICE_CONFIGW *>(buffer.data());
    if (needed == 0 || !::QueryServiceConfigW(service, config, needed, &needed))
        return;
    found.startsWithSystem = config->dwStartType == SERVICE_AUTO_START;
    found.program = QDir::fromNativeSeparators(programOf(QString::fromWCharArray(config->lpBinaryPathName)));
    if (config->lpServiceStartName)
        found.account = QString::fromWCharArray(config->lpServiceStartName);
}

qint64 runningProcess(SC_HANDLE service)
{
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    // A service still starting or stopping counts as 0 too.
    if (!::QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE *>(&status), sizeof status,
                                &needed)
        || status.dwCurrentState != SERVICE_RUNNING)
        return 0;
    return status.dwProcessId;
}

} // namespace

InstalledService InstalledService::find()
{
    const ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT), &::CloseServiceHandle);
    if (!manager)
        return {};
    const ServiceHandle service(
        ::OpenServiceW(manager.get(), L"Lumicador", SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS),
        &::CloseServiceHandle);
    if (!service)
        return {};
    InstalledService found;
    found.installed = true;
    readConfiguration(service.get(), found);
    found.process = runningProcess(service.get());
    return found;
}
