#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Keeps a second program of this user off a port while the service runs on it:
// a lock file per port in the user's private runtime folder. A lock whose owner
// died is taken over.
class PortLock
{
public:
    // Empty when the port is now this program's; otherwise why not, for a
    // person to read.
    QString take(quint16 port);
    void release();

private:
    std::unique_ptr<QLockFile> m_lock;
};
