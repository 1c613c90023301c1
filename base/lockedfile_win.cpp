/*
 * Ties the lock to an open handle kept in m_handle. lock() opens or creates the file, locks one
 * byte, records the process number if asked, and stores the handle only when all of that
 * succeeded; a failure after opening closes the handle, which also drops a lock already taken.
 */
#include "lockedfile.h"

#include <QByteArray>
#include <QDir>

#include <windows.h>

namespace {

// The lock covers one byte far past the process number, which others can
// then still read: Windows keeps a locked range from every other reader.
constexpr DWORD lockedByte = 0x7FFFFFFF;

bool writeProcessNumber(HANDLE file)
{
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::GetCurrentProcessId())) + '\n';
    DWORD written = 0;
    // Cutting the file to nothing first keeps a longer old number from leaving digits behind; a
    // short write counts as failure.
    return ::SetFilePointer(file, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER && ::SetEndOfFile(file)
           && ::WriteFile(file, pid.constData(), static_cast<DWORD>(pid.size()), &written, nullptr)
           && written == static_cast<DWORD>(pid.size());
}

} // namespace

LockedFile::~LockedFile()
{
    unlock();
}

LockedFile::Result LockedFile::lock(const QString &path, Mark mark)
{
    unlock();
    const QString native = QDir::toNativeSeparators(path);
    HANDLE file = ::CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Result::Failed;
    // LockFileEx takes the start of the range from this structure, not from the file pointer.
    OVERLAPPED at{};
    at.Offset = lockedByte;
    if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        // The error code is taken before CloseHandle, which can replace it.
        const bool busy = ::GetLastError() == ERROR_LOCK_VIOLATION;
        ::CloseHandle(file);
        return busy ? Result::Busy : Result::Failed;
    }
    if (mark == Mark::WithProcess && !writeProcessNumber(file)) {
        ::CloseHandle(file);
        return Result::Failed;
    }
    m_handle = reinterpret_cast<qintptr>(file);
    return Result::Locked;
}

void LockedFile::unlock()
{
    if (m_handle != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(m_handle)); // closing the file gives the lock up
    m_handle = -1;
}
