#pragma once

#include <QString>

// Why another user could put something in the place of a store's local copy
// in `folder` (a link to a file of theirs or of root's, a file of their own),
// or empty when nobody but this program's user and root can. Platform code:
// copyplace_unix.cpp, copyplace_win.cpp.
QString othersMayWriteIn(const QString &folder);
