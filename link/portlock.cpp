/*
 * Reserves a port in two steps: a lock file in the user's runtime folder, then the claim on the
 * whole machine. take() succeeds only with both; when the second is refused it gives the file lock
 * back, so no port stays half held.
 */
#include "portlock.h"

#include "base/runtimefolder.h"

#include <QCoreApplication>
#include <QDir>

QString PortLock::take(quint16 port)
{
    // Comes before any check, so a refused take also leaves the earlier port free.
    release();
    m_holder = 0;
    const QString portText = QString::number(port, 16).toUpper();
    const RuntimeFolder folder = RuntimeFolder::find();
    if (folder.path.isEmpty())
        return folder.error;

    // Port 0x3BC locks lumicador-porta-3bc.lock, while messages show 3BC.
    const QString path = folder.path + QStringLiteral("/lumicador-porta-%1.lock").arg(portText.toLower());
    switch (m_lock.lock(path)) {
    case LockedFile::Result::Locked:
        if (QString taken = m_machine.take(port); !taken.isEmpty()) {
            m_lock.unlock();
            return taken;
        }
        return {};
    case LockedFile::Result::Busy:
        m_holder = LockedFile::holderOf(path);
        // The lock is in use but its process is unknown, so the message names the file instead.
        if (m_holder == 0)
            return QCoreApplication::translate("PortLock", "Outro programa mantém a porta %1 (a trava %2 está em uso). "
                                                           "Termine-o, ou escolha outra porta.")
                .arg(portText, QDir::toNativeSeparators(path));
        return QCoreApplication::translate("PortLock", "A porta %1 já é atendida por outro Lumicador (processo %2). "
                                                       "Termine o serviço nele, ou escolha outra porta.")
            .arg(portText)
            .arg(m_holder);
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
