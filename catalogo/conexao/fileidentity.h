#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Which file a path names now, and when it was last written: a file replaced
// by another (renamed over it) or changed has another identity.
// Platform code: fileidentity_unix.cpp, fileidentity_win.cpp.
struct FileIdentity
{
    quint64 device = 0;
    quint64 file = 0;
    qint64 modifiedNs = 0;
    bool operator==(const FileIdentity &) const = default;

    static std::optional<FileIdentity> of(const QString &path);
    // Whether a file can be replaced while it is open: not on Windows.
    static bool replaceableWhileOpen();
};
