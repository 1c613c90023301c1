/*
 * Reports no service here: the returned fields keep their defaults.
 */
#include "installedservice.h"

InstalledService InstalledService::find()
{
    return {};
}
