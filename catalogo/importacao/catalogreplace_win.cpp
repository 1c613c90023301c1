#include "catalogo/importacao/catalogreplace.h"

#include "base/winsystem/winsystem.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <windows.h>

namespace {

// A lookup holds the file for a moment; the replace waits that long at most.
constexpr int replaceWaitMs = 10000;
constexpr int retryMs = 20;

QString tr(const char *text)
{
    return QCoreApplication::translate("Importer", text);
}

std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

bool flushFile(const std::wstring &path)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool flushed = ::FlushFileBuffers(file);
    ::CloseHandle(file);
    return flushed;
}

} // namespace

// A folder's access list is not looked at on Windows yet.
QString folderProblemFor(const QString &, const QString &)
{
    return {};
}

// A new file takes the access rules of its folder, as the catalogue did.
QString keepAccess(const QString &, const QString &)
{
    return {};
}

// Windows renames nothing over a file that is open: the program opens its
// catalogue for each lookup only, and the replace is tried again while a
// lookup has it open.
QString replaceCatalogFile(const QString &path, const QString &target)
{
    const std::wstring from = native(path);
    const std::wstring to = native(target);
    if (!flushFile(from))
        return tr("não foi possível gravar %1: %2").arg(path, QString::fromStdString(systemMessage(::GetLastError())));
    const QDeadlineTimer deadline(replaceWaitMs);
    for (;;) {
        if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return {};
        const DWORD error = ::GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) || deadline.hasExpired())
            return tr("não foi possível pôr o novo catálogo em %1: %2")
                .arg(target, QString::fromStdString(systemMessage(error)));
        QThread::msleep(retryMs);
    }
}
