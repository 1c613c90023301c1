#pragma once

#include <QString>

// Whether code at a path may be loaded: nobody but this program's user and root
// can have put it there. The file and every folder on its real path must belong
// to one of them and be writable by nobody else; a folder writable by all but
// with its sticky bit set (as /tmp) only lets each user replace their own entries.
//
// Empty when the path is safe; otherwise the reason, for a person to read.
QString untrustedReason(const QString &path);
