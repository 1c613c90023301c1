#pragma once

#include <QString>

// Windows only: who, besides this user, the system, the administrators and
// the installer service, may change a file or folder (write or add to it,
// delete it, change its access rules or owner), read off its security
// descriptor. Empty when nobody else may. For a folder further up the path
// (`strict` false), adding entries to it is allowed: that replaces nothing
// on the way to the file.
QString othersWhoMayChange(const void *securityDescriptor, bool strict);
