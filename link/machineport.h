#pragma once

#include <QString>

#include <memory>

// A port taken for the whole machine, so that two users' sessions (fast user
// switching, a technician's session beside the store's) never drive one port
// together. It ends with the process that holds it.
// Platform code: machineport_unix.cpp (the port's device file keeps it to
// whoever may open it), machineport_win.cpp (a named object in Global\).
class MachinePort
{
public:
    MachinePort();
    ~MachinePort();
    MachinePort(const MachinePort &) = delete;
    MachinePort &operator=(const MachinePort &) = delete;

    // Empty when the port is now this program's; otherwise who holds it, for
    // a person to read.
    QString take(quint16 port);
    void release();

private:
    std::shared_ptr<void> m_held;
};
