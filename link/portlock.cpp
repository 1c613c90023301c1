/*
 * Reserves a port in two steps, first a lock file in the runtime folder and then the whole
 * machine, and returns an empty string when both succeed.
 */
#include "portlock.h"

#include "base/runtimefolder.h"

#include <QCoreApplication>

QString PortLock::take(quint16 port)
{
    // A failed take therefore leaves the former port given up too.
    release();
    const QString portText = QString::number(port, 16).toUpper();
    const RuntimeFolder folder = RuntimeFolder::find();
    if (folder.path.isEmpty())
        return folder.error;

    // Port 956 is 3BC in the messages and 3bc in the file name.
    const QString path = folder.path + QStringLiteral("/lumicador-porta-%1.lock").arg(portText.toLower());
    switch (m_lock.lock(path)) {
    case LockedFile::Result::Locked:
        if (QString taken = m_machine.take(port); !taken.isEmpty()) {
            // Without this, the file would stay locked for a port this program did not get.
            m_lock.unlock();
            return taken;
        }
        return {};
    case LockedFile::Result::Busy:
        return QCoreApplication::translate("PortLock",
                                           "A porta %1 já é atendida por outro Lumicador (processo %2). "
                                           "Termine o serviço nele, ou escolha outra porta.")
            .arg(portText)
            .arg(LockedFile::holderOf(path));
    case LockedFile::Result::Failed:
        break;
    }
    return QCoreApplication::translate("PortLock", "Não foi possível reservar a porta %1 na pasta %2.")
        .arg(portText, folder.path);
}

void PortLock::release()
{
    m_machine.release();
    m_lock.unlock();
}
