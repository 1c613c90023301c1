/*
 * Identifies the file a path names by its volume's serial number, file index and write time, read
 * through a short-lived handle.
 */
#include "catalogo/conexao/fileidentity.h"

#include <QDir>

#include <windows.h>

std::optional<FileIdentity> FileIdentity::of(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    // Access 0 asks for metadata only, full sharing keeps others from being blocked, and backup
    // semantics lets a folder be opened too.
    HANDLE file = ::CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = ::GetFileInformationByHandle(file, &info);
    ::CloseHandle(file);
    if (!read)
        return std::nullopt;
    // Joins two 32-bit halves; the widening comes before the shift, which would otherwise lose the
    // high half.
    const auto wide = [](DWORD high, DWORD low) { return (static_cast<quint64>(high) << 32) | low; };
    return FileIdentity{
        info.dwVolumeSerialNumber, wide(info.nFileIndexHigh, info.nFileIndexLow),
        static_cast<qint64>(wide(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)) * 100};
}

bool FileIdentity::replaceableWhileOpen()
{
    return false;
}
