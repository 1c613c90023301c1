#include "machineport.h"

#include "base/winsystem/winsystem.h"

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

// Everyone may only see who holds a Lumicador's port: the second of the two
// rules a Lumicador gives its object, the first giving its account full access.
constexpr DWORD seeWhoHolds = 0x120000;
constexpr wchar_t everyone[] = L"(A;;0x120000;;;WD)";

// Whether a rule allows everyone exactly `mask`.
bool allowsEveryone(const ACCESS_ALLOWED_ACE &ace, DWORD mask)
{
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID all = nullptr;
    if (!::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &all))
        return false;
    const bool same = ace.Header.AceType == ACCESS_ALLOWED_ACE_TYPE && ace.Mask == mask
                      && ::EqualSid(const_cast<DWORD *>(&ace.SidStart), all);
    ::FreeSid(all);
    return same;
}

// Who took the port, as far as its object tells: a Lumicador (its object
// carries a Lumicador's rules), and which account runs it when that can be
// named.
struct Holder
{
    bool lumicador = false;
    QString account;
};

Holder holderOf(const std::wstring &name)
{
    HANDLE object = ::OpenMutexW(READ_CONTROL, FALSE, name.c_str());
    if (!object)
        return {};
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD read = ::GetSecurityInfo(object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                         nullptr, &descriptor);
    ::CloseHandle(object);
    if (read != ERROR_SUCCESS)
        return {};
    Holder holder;
    ACCESS_ALLOWED_ACE *first = nullptr, *second = nullptr;
    if (dacl && dacl->AceCount == 2 && ::GetAce(dacl, 0, reinterpret_cast<void **>(&first))
        && ::GetAce(dacl, 1, reinterpret_cast<void **>(&second)) && allowsEveryone(*second, seeWhoHolds)
        && first->Header.AceType == ACCESS_ALLOWED_ACE_TYPE) {
        holder.lumicador = true;
        holder.account = accountName(&first->SidStart);
    }
    ::LocalFree(descriptor);
    return holder;
}

QString refusal(const QString &portText, const std::wstring &name)
{
    const Holder holder = holderOf(name);
    if (!holder.lumicador)
        return QCoreApplication::translate("PortLock", "Outro programa mantém a porta %1 reservada nesta máquina "
                                                       "(objeto %2). Termine-o, ou escolha outra porta.")
            .arg(portText, QString::fromStdWString(name));
    if (holder.account.isEmpty())
        return QCoreApplication::translate("PortLock", "A porta %1 já é atendida por outro Lumicador nesta máquina. "
                                                       "Termine o serviço nele, ou escolha outra porta.")
            .arg(portText);
    return QCoreApplication::translate("PortLock", "A porta %1 já é atendida por outro Lumicador nesta máquina, "
                                                   "na conta %2. Termine o serviço nele, ou escolha outra porta.")
        .arg(portText, holder.account);
}

} // namespace

MachinePort::MachinePort() = default;

MachinePort::~MachinePort() = default;

QString MachinePort::take(quint16 port)
{
    release();
    const std::wstring name = objectName(port);
    // Full access for this user; others may only see who holds it.
    const std::shared_ptr<void> security = userOnlySecurity(everyone);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, security.get(), FALSE};
    HANDLE object = security ? ::CreateMutexW(&attributes, FALSE, name.c_str()) : nullptr;
    const DWORD failure = ::GetLastError();
    if (object && failure != ERROR_ALREADY_EXISTS) {
        m_held = std::shared_ptr<void>(object, ::CloseHandle);
        return {};
    }
    if (object)
        ::CloseHandle(object);
    const QString portText = QString::number(port, 16).toUpper();
    if (object || failure == ERROR_ACCESS_DENIED)
        return refusal(portText, name);
    return QCoreApplication::translate("PortLock", "Não foi possível reservar a porta %1 nesta máquina: %2")
        .arg(portText, QString::fromStdString(systemMessage(failure)));
}

void MachinePort::release()
{
    m_held.reset();
}
