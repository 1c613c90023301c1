#pragma once

#include "base/lockedfile.h"
#include "link/machineport.h"

#include <QString>

// Keeps a second program off a port while the service runs on it: a locked
// file per port in the user's private runtime folder (which names the other
// program's process), and the port taken for the whole machine (which names
// another user's session). Both end with the process that holds them, so a
// program that died never blocks the port.
class PortLock
{
public:
    // Empty when the port is now this program's; otherwise why not, for a
    // person to read.
    QString take(quint16 port);
    void release();
    // After a refused take, the process known to serve the port; 0 when none
    // is known.
    qint64 holder() const { return m_holder; }

private:
    qint64 m_holder = 0;
    LockedFile m_lock;
    MachinePort m_machine;
};
