#include "trustedpath_win.h"
#include "trustedpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <optional>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("UlmexLpt", text);
}

// Rights that let their holder change what the path leads to. On a folder,
// writing and appending data are adding files and folders to it.
constexpr ACCESS_MASK addRights = FILE_WRITE_DATA | FILE_APPEND_DATA;
constexpr ACCESS_MASK changeRights = addRights | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE
                                     | GENERIC_ALL;

// What an entry that allows grants, and to whom; none for one that denies or
// audits. Callback entries begin as plain ones (their condition comes after
// the SID, and may hold); object entries carry one or two GUIDs before it.
struct Grant
{
    ACCESS_MASK mask = 0;
    PSID sid = nullptr;
};

std::optional<Grant> grantOf(ACE_HEADER *header)
{
    switch (header->AceType) {
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {
        auto *ace = reinterpret_cast<ACCESS_ALLOWED_ACE *>(header);
        return Grant{ace->Mask, &ace->SidStart};
    }
    case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE: {
        auto *ace = reinterpret_cast<ACCESS_ALLOWED_OBJECT_ACE *>(header);
        auto *sid = reinterpret_cast<BYTE *>(&ace->ObjectType);
        if ((ace->Flags & ACE_OBJECT_TYPE_PRESENT) != 0)
            sid += sizeof(GUID);
        if ((ace->Flags & ACE_INHERITED_OBJECT_TYPE_PRESENT) != 0)
            sid += sizeof(GUID);
        return Grant{ace->Mask, sid};
    }
    default:
        return std::nullopt;
    }
}

QString sidText(PSID sid)
{
    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text))
        return QStringLiteral("?");
    const QString result = QString::fromWCharArray(text);
    ::LocalFree(text);
    return result;
}

// The account's name as Windows shows it ("Todos", "Usuários"...), with its SID.
QString accountName(PSID sid)
{
    wchar_t name[256], domain[256];
    DWORD nameSize = 256, domainSize = 256;
    SID_NAME_USE use;
    if (::LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use))
        return QStringLiteral("%1 (%2)").arg(QString::fromWCharArray(name), sidText(sid));
    return sidText(sid);
}

std::unique_ptr<char[]> currentUser()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    auto buffer = std::make_unique<char[]>(size);
    const bool read = ::GetTokenInformation(token, TokenUser, buffer.get(), size, &size);
    ::CloseHandle(token);
    return read ? std::move(buffer) : nullptr;
}

bool isTrusted(PSID sid, PSID user)
{
    if (user && ::EqualSid(sid, user))
        return true;
    for (const wchar_t *trusted :
         {L"S-1-5-18", L"S-1-5-32-544", L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"}) {
        PSID known = nullptr;
        if (::ConvertStringSidToSidW(trusted, &known)) {
            const bool same = ::EqualSid(sid, known);
            ::LocalFree(known);
            if (same)
                return true;
        }
    }
    return false;
}

QString unsafeEntry(const QString &path, bool strict)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const QString native = QDir::toNativeSeparators(path);
    if (::GetNamedSecurityInfoW(reinterpret_cast<const wchar_t *>(native.utf16()), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                                nullptr, &descriptor)
        != ERROR_SUCCESS)
        return tr("%1 não pôde ser examinado").arg(native);
    const QString others = othersWhoMayChange(descriptor, strict);
    ::LocalFree(descriptor);
    return others.isEmpty() ? QString() : tr("%1 pode ser alterado por outros usuários: %2").arg(native, others);
}

} // namespace

QString othersWhoMayChange(const void *securityDescriptor, bool strict)
{
    const ACCESS_MASK rights = strict ? changeRights : changeRights & ~addRights;
    auto *descriptor = const_cast<void *>(securityDescriptor);
    const std::unique_ptr<char[]> user = currentUser();
    PSID userSid = user ? reinterpret_cast<TOKEN_USER *>(user.get())->User.Sid : nullptr;
    QStringList others;
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) && owner && !isTrusted(owner, userSid))
        others << accountName(owner);
    BOOL present = FALSE;
    PACL dacl = nullptr;
    if (!::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted))
        return tr("regras de acesso ilegíveis");
    if (!present || !dacl)
        return tr("todos (sem regras de acesso)");
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACE_HEADER *header = nullptr;
        if (!::GetAce(dacl, i, reinterpret_cast<void **>(&header)) || (header->AceFlags & INHERIT_ONLY_ACE) != 0)
            continue;
        const std::optional<Grant> grant = grantOf(header);
        if (grant && (grant->mask & rights) != 0 && !isTrusted(grant->sid, userSid)
            && !others.contains(accountName(grant->sid)))
            others << accountName(grant->sid);
    }
    return others.join(QStringLiteral(", "));
}

// The file's real path: it and its folder closed to others, every folder above
// closed to all but adding entries, so nobody else could have put the file
// there or swapped a folder on the way.
TrustedPath TrustedPath::check(const QString &path)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty())
        return {{}, tr("%1 não existe").arg(QDir::toNativeSeparators(path))};
    int depth = 0;
    for (QString entry = file;; entry = QFileInfo(entry).path(), ++depth) {
        if (QString reason = unsafeEntry(entry, depth <= 1); !reason.isEmpty())
            return {{}, reason};
        if (QFileInfo(entry).isRoot() || QFileInfo(entry).path() == entry)
            return {file, {}};
    }
}
