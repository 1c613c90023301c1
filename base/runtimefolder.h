#pragma once

#include <QString>

// The folder that holds this user's sockets and locks: $XDG_RUNTIME_DIR when it
// is a private folder of this user's, otherwise lumicador-<uid> in the temporary
// folder, created with access for this user only. A folder found there that is
// not this user's private one (another user's, open to others, or a link) is
// refused rather than used. On Windows, Lumicador in the user's local
// application data. Platform code: runtimefolder_unix.cpp, runtimefolder_win.cpp.
struct RuntimeFolder
{
    QString path;  // empty when refused
    QString error; // why it was refused, for a person to read

    static RuntimeFolder find();
};
