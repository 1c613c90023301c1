#pragma once

#include <QString>

// Why another user could put something in the place of a file the program
// writes in `folder` (a store's local copy, a catalogue root imports): a link
// to a file of theirs or of root's, a file of their own. Empty when nobody
// but this program's user and root can, or when only the folder's group can
// and the sticky bit keeps its members from taking one another's files (a
// folder the store's users share, as the package makes /var/lib/lumicador). Platform code: copyplace_unix.cpp,
// copyplace_win.cpp.
QString othersMayWriteIn(const QString &folder);
