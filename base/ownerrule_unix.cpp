/*
 * Judges an owner and permission bits that the caller has already read; the entry itself is not
 * looked at here. Both refusal functions test the owner first, then the write bits, and stop at
 * the first reason, so an empty text means that both tests passed. The name lookups word the
 * refusals and fall back to numbers.
 */
#include "ownerrule_unix.h"

#include <QCoreApplication>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("OwnerRule", text);
}

bool trustedOwner(uid_t owner)
{
    return owner == ::geteuid() || owner == 0;
}

} // namespace

namespace OwnerRule {

QString refusal(const QString &path, uid_t owner, mode_t mode, Kind kind)
{
    if (!trustedOwner(owner))
        return tr("%1 pertence a outro usuário (%2)").arg(path, userName(owner));
    const bool othersWrite = (mode & (S_IWGRP | S_IWOTH)) != 0;
    const bool stickyFolder = S_ISDIR(mode) && (mode & S_ISVTX) != 0;
    // Bits 1777, as /tmp has, pass as a PassedFolder but not as a File, where the sticky bit
    // excuses nothing.
    if (othersWrite && (kind == Kind::File || !stickyFolder))
        return tr("%1 pode ser alterado por outros usuários").arg(path);
    return {};
}

QString folderRefusal(uid_t owner, mode_t mode)
{
    if (!trustedOwner(owner))
        return tr("ela pertence a outro usuário (%1)").arg(userName(owner));
    const bool groupShared = (mode & S_IWGRP) != 0 && (mode & S_ISVTX) != 0;
    // 1770 passes; 0770 lacks the sticky bit and 1777 lets everyone write, so both are refused.
    if ((mode & S_IWOTH) != 0 || ((mode & S_IWGRP) != 0 && !groupShared))
        return tr("outros usuários podem gravar nela");
    return {};
}

QString userName(uid_t user)
{
    std::vector<char> buffer(16384);
    struct passwd entry
    { };
    struct passwd *found = nullptr;
    // A return of 0 with a null result means no such user, so both are tested.
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("uid %1").arg(user);
}

QString groupName(gid_t group)
{
    std::vector<char> buffer(16384);
    struct group entry
    { };
    struct group *found = nullptr;
    if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->gr_name);
    return QStringLiteral("gid %1").arg(group);
}

bool inGroup(gid_t group)
{
    // getgroups need not list the effective group, so it is compared first.
    if (group == ::getegid())
        return true;
    std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
    return std::find(groups.begin(), groups.begin() + std::max(count, 0), group) != groups.begin() + std::max(count, 0);
}

} // namespace OwnerRule
