#pragma once

#include <QString>

#include <sys/types.h>

// Unix only: who may have made or changed what the program trusts, a file it
// reads or loads and every folder on the way to it. Nobody but this program's
// user and root may own it or write to it. The one place of these rules, for
// the files kept beside a catalogue (keptfolder_unix.cpp), the settings files
// and the driver (trustedpath_unix.cpp).
namespace OwnerRule {

enum class Kind {
    File,         // the file itself, or a folder it is written in or loaded from
    PassedFolder, // a folder further up the path: a sticky one (/tmp) only lets
                  // each user replace their own entries
};

// Why the entry at `path`, of owner `owner` and permission bits `mode`, is not
// to be trusted ("PATH pertence a outro usuário (NAME)"), or empty.
QString refusal(const QString &path, uid_t owner, mode_t mode, Kind kind);

// Why another user could put a file in the place of one this program writes
// in a folder of owner `owner` and bits `mode`, in words that follow "the
// folder ...: ". A folder whose group shares it with the sticky bit set (the
// store's users, each unable to take another's files) is fine.
QString folderRefusal(uid_t owner, mode_t mode);

// The user's name, or their number where the system knows no name; the same
// of a group.
QString userName(uid_t user);
QString groupName(gid_t group);
// Whether this program's user is in `group`.
bool inGroup(gid_t group);

} // namespace OwnerRule
