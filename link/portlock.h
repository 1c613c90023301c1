#pragma once

#include "base/lockedfile.h"

#include <QString>

// Keeps a second program of this user off a port while the service runs on it:
// a locked file per port in the user's private runtime folder. The lock ends
// with the process that holds it, so a program that died never blocks the port.
class PortLock
{
public:
    // Empty when the port is now this program's; otherwise why not, for a
    // person to read.
    QString take(quint16 port);
    void release();

private:
    LockedFile m_lock;
};
