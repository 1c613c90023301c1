#include "portlock.h"

#include "base/runtimefolder.h"

#include <QCoreApplication>

QString PortLock::take(quint16 port)
{
    release();
    const QString portText = QString::number(port, 16).toUpper();
    const RuntimeFolder folder = RuntimeFolder::find();
    if (folder.path.isEmpty())
        return folder.error;

    auto lock = std::make_unique<QLockFile>(folder.path + QStringLiteral("/lumicador-porta-%1.lock").arg(portText.toLower()));
    lock->setStaleLockTime(0); // stale only when its owner is gone
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return {};
    }
    if (lock->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host, application;
        lock->getLockInfo(&pid, &host, &application);
        return QCoreApplication::translate("PortLock",
                                           "A porta %1 já é atendida por outro Lumicador (processo %2). "
                                           "Termine o serviço nele, ou escolha outra porta.")
            .arg(portText)
            .arg(pid);
    }
    return QCoreApplication::translate("PortLock", "Não foi possível reservar a porta %1 na pasta %2.")
        .arg(portText, folder.path);
}

void PortLock::release()
{
    m_lock.reset();
}
