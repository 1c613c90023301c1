/*
 * Reserves a port by creating a named mutex that all sessions see. The mutex is never locked: its
 * existence is the reservation, and Windows removes it when the last handle closes, at release()
 * or at the end of the process. When the name is taken, take() reads the account of the holder
 * from the object's access list and names it in its message.
 */
#include "machineport.h"

#include "link/wire/winsystem.h"

#include <QCoreApplication>

#include <aclapi.h>

namespace {

std::wstring objectName(quint16 port)
{
    // The port is in lower-case hexadecimal: 888 gives Global\lumicador-porta-378.
    return L"Global\\lumicador-porta-" + QString::number(port, 16).toStdWString();
}

// "DOMAIN\name" of an account, empty when it cannot be named.
QString accountName(PSID sid)
{
    wchar_t account[256], domain[256];
    DWORD accountSize = 256, domainSize = 256;
    SID_NAME_USE use;
    if (!::LookupAccountSidW(nullptr, sid, account, &accountSize, domain, &domainSize, &use))
        return {};
    return domainSize > 0 ? QString::fromWCharArray(domain) + u'\\' + QString::fromWCharArray(account)
                          : QString::fromWCharArray(account);
}

// The account that took the port: the one its maker gave full access (the
// object's owner may be a group, such as Administrators). Empty when unknown.
QString holderOf(const std::wstring &name)
{
    HANDLE object = ::OpenMutexW(READ_CONTROL, FALSE, name.c_str());
    if (!object)
        return {};
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // `dacl` points into `descriptor`, so the descriptor is freed only after the entry has been
    // read; the object's handle is not needed for that.
    const DWORD read = ::GetSecurityInfo(object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                         nullptr, &descriptor);
    ::CloseHandle(object);
    if (read != ERROR_SUCCESS)
        return {};
    QString holder;
    ACCESS_ALLOWED_ACE *ace = nullptr;
    // Only the first entry is looked at, so the maker's own entry has to come first in the list.
    if (dacl && ::GetAce(dacl, 0, reinterpret_cast<void **>(&ace)) && ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE)
        holder = accountName(&ace->SidStart);
    ::LocalFree(descriptor);
    return holder;
}

} // namespace

MachinePort::MachinePort() = default;

MachinePort::~MachinePort() = default;

QString MachinePort::take(quint16 port)
{
    // Without this, taking the same port again would find this program's own mutex and report it
    // as held by another.
    release();
    const std::wstring name = objectName(port);
    // Full access for this user; others may only see who holds it.
    const std::shared_ptr<void> security = userOnlySecurity(L"(A;;0x120000;;;WD)");
    SECURITY_ATTRIBUTES attributes{sizeof attributes, security.get(), FALSE};
    HANDLE object = security ? ::CreateMutexW(&attributes, FALSE, name.c_str()) : nullptr;
    // Read at once, since later system calls may replace it. It matters on success too: an
    // existing mutex is opened, with ERROR_ALREADY_EXISTS as the only sign.
    const DWORD failure = ::GetLastError();
    if (object && failure != ERROR_ALREADY_EXISTS) {
        m_held = std::shared_ptr<void>(object, ::CloseHandle);
        return {};
    }
    // An open handle would keep the name taken after its real holder has ended. Below, `object`
    // only serves as a flag.
    if (object)
        ::CloseHandle(object);
    const QString portText = QString::number(port, 16).toUpper();
    // A holder under the same account shows as an opened object, one under another account as a
    // denied access.
    if (object || failure == ERROR_ACCESS_DENIED) {
        const QString holder = holderOf(name);
        return QCoreApplication::translate("PortLock", "A porta %1 já é atendida por outro Lumicador nesta máquina, "
                                                       "na sessão de %2. Termine o serviço nele, ou escolha outra porta.")
            .arg(portText, holder.isEmpty() ? QCoreApplication::translate("PortLock", "outro usuário") : holder);
    }
    return QCoreApplication::translate("PortLock", "Não foi possível reservar a porta %1 nesta máquina: %2")
        .arg(portText, QString::fromStdString(systemMessage(failure)));
}

void MachinePort::release()
{
    m_held.reset();
}
